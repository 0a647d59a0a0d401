#include "core/recognition/AppCategoryCatalog.h"

#include <gtest/gtest.h>

namespace {

using Kind = EventLabelRecognitionRuleMatchKind;
using Source = EventLabelRecognitionRuleSource;
using L = TimeBlockLabel;

EventLabelRecognitionRule rule(const QString& id, Kind kind, const QString& pattern,
    LabelProbabilities labels, Source source = Source::systemDefault, double confidence = 0.9,
    std::int64_t support = 1, bool enabled = true)
{
    return EventLabelRecognitionRule::make(id, EventLabelRecognitionRuleMatcher::make(kind, { pattern }),
        EventLabelRecognitionRuleDistribution::make(labels), source, confidence, support, 2, enabled);
}

TEST(AppCategoryIdentity, PrefersTheBundle)
{
    EXPECT_EQ(AppCategoryIdentity::preferred(QString("Slack"), QString("  Com.Tinyspeck.SlackMacGap \n")),
        (AppCategoryIdentity { Kind::bundle, "com.tinyspeck.slackmacgap" }));
    EXPECT_EQ(AppCategoryIdentity::preferred(QString("Slack"), QString("  ")),
        (AppCategoryIdentity { Kind::app, "slack" }));
    EXPECT_EQ(AppCategoryIdentity::preferred(QString("Slack"), std::nullopt),
        (AppCategoryIdentity { Kind::app, "slack" }));
    EXPECT_FALSE(AppCategoryIdentity::preferred(QString(" "), QString("")));
}

TEST(AppCategoryIdentity, PersonalRuleIsStable)
{
    const AppCategoryIdentity identity { Kind::bundle, "code" };
    const QString id = identity.personalRuleID();
    EXPECT_EQ(id, identity.personalRuleID());
    EXPECT_TRUE(id.startsWith("personal.app-category."));
    const QString tail = id.mid(QStringLiteral("personal.app-category.").size());
    EXPECT_EQ(tail.size(), 36);
    EXPECT_EQ(tail, tail.toLower());
    EXPECT_NE(id, (AppCategoryIdentity { Kind::app, "code" }).personalRuleID());

    const auto personal = identity.personalRule(L::writing);
    ASSERT_TRUE(personal);
    EXPECT_EQ(personal->source, Source::personalMemory);
    EXPECT_EQ(personal->confidence, 1.0);
    EXPECT_EQ(personal->matcher.patterns, QStringList { "code" });
    EXPECT_FALSE(identity.personalRule(L::breakTime));
    EXPECT_FALSE(identity.personalRule(L::unclear));
}

TEST(AppCategoryCatalog, PersonalRulesWinWhateverTheirConfidence)
{
    const AppCategoryCatalog catalog({
        rule("system.b", Kind::bundle, "x.bundle", { { L::coding, 1 } }, Source::systemDefault, 1.0, 50),
        rule("personal.a", Kind::bundle, "X.Bundle", { { L::personal, 1 } }, Source::personalMemory, 0.2, 0),
    });
    EXPECT_EQ(catalog.assignment(std::nullopt, QString("x.bundle")),
        (AppCategoryAssignment { L::personal, true, false }));
}

TEST(AppCategoryCatalog, BuiltInTiesGoToTheSmallerIdWhateverTheOrder)
{
    const auto a = rule("system.a", Kind::app, "tool", { { L::design, 1 } });
    const auto b = rule("system.b", Kind::app, "tool", { { L::coding, 1 } });
    for (const auto& rules : { std::vector { a, b }, std::vector { b, a } })
        EXPECT_EQ(AppCategoryCatalog(rules).assignment(QString("Tool"), std::nullopt).label, L::design);
    // Higher confidence, then higher support, beat the id.
    const auto strong = rule("system.z", Kind::app, "tool", { { L::admin, 1 } }, Source::systemDefault, 0.95);
    EXPECT_EQ(AppCategoryCatalog({ a, strong }).assignment(QString("tool"), std::nullopt).label, L::admin);
    const auto supported
        = rule("system.y", Kind::app, "tool", { { L::admin, 1 } }, Source::systemDefault, 0.9, 5);
    EXPECT_EQ(AppCategoryCatalog({ a, supported }).assignment(QString("tool"), std::nullopt).label, L::admin);
}

TEST(AppCategoryCatalog, SkipsWhatCannotNameACategory)
{
    const AppCategoryCatalog catalog({
        rule("off", Kind::app, "off", { { L::coding, 1 } }, Source::systemDefault, 0.9, 1, false),
        rule("domain", Kind::domain, "site.org", { { L::coding, 1 } }),
        rule("title", Kind::title, "words", { { L::coding, 1 } }),
        rule("empty", Kind::app, "empty", {}),
        rule("blank", Kind::app, "   ", { { L::coding, 1 } }),
        rule("split", Kind::app, "split", { { L::research, 0.5 }, { L::coding, 0.5 } }),
    });
    EXPECT_EQ(catalog.appAssignments.size(), 1u);
    EXPECT_TRUE(catalog.bundleAssignments.empty());
    EXPECT_EQ(catalog.assignment(QString("split"), std::nullopt).label, L::coding);
}

TEST(AppCategoryCatalog, ContextClassifiedAppsNeedAPersonalRule)
{
    const auto builtIn = rule("system.bundle.chrome", Kind::bundle, "google-chrome", { { L::research, 1 } });
    const AppCategoryCatalog plain({ builtIn });
    EXPECT_EQ(plain.assignment(QString("chrome"), QString("google-chrome")),
        (AppCategoryAssignment { std::nullopt, false, true }));
    const auto mine = AppCategoryIdentity { Kind::app, "chrome" }.personalRule(L::entertainment);
    const AppCategoryCatalog personal({ builtIn, *mine });
    EXPECT_EQ(personal.assignment(QString("Chrome"), QString("google-chrome")),
        (AppCategoryAssignment { L::entertainment, true, false }));
    EXPECT_EQ(plain.assignment(QString("unknown"), std::nullopt), AppCategoryAssignment {});
}

TEST(AppCategoryCatalog, SourceRankComesBeforeConfidence)
{
    // A personal rule beats a built-in one of equal confidence and more support; a bounded
    // AI rule beats a built-in one of higher confidence but is not personal.
    const auto builtIn = rule("system.x", Kind::bundle, "x", { { L::coding, 1 } }, Source::systemDefault, 1.0, 9);
    const auto personal = rule("personal.x", Kind::bundle, "x", { { L::writing, 1 } }, Source::personalMemory, 1.0, 1);
    const auto bounded = rule("ai.x", Kind::bundle, "x", { { L::design, 1 } }, Source::boundedAI, 0.5, 1);
    EXPECT_EQ(AppCategoryCatalog({ builtIn, personal }).assignment(std::nullopt, QString("x")),
        (AppCategoryAssignment { L::writing, true, false }));
    EXPECT_EQ(AppCategoryCatalog({ builtIn, bounded }).assignment(std::nullopt, QString("x")),
        (AppCategoryAssignment { L::design, false, false }));
    EXPECT_EQ(AppCategoryCatalog({ bounded, builtIn, personal }).assignment(std::nullopt, QString("x")).label,
        L::writing);
}

TEST(AppCategoryCatalog, APersonalNameOutranksABuiltInBundle)
{
    const AppCategoryCatalog catalog({
        rule("system.bundle", Kind::bundle, "com.example.tool", { { L::coding, 1 } }),
        rule("personal.name", Kind::app, "Tool", { { L::personal, 1 } }, Source::personalMemory, 1.0),
        rule("system.name", Kind::app, "Other", { { L::design, 1 } }),
    });
    EXPECT_EQ(catalog.assignment(QString("tool"), QString("com.example.tool")),
        (AppCategoryAssignment { L::personal, true, false }));
    // Without a personal rule the bundle comes before the name.
    EXPECT_EQ(catalog.assignment(QString("Other"), QString("com.example.tool")).label, L::coding);
    EXPECT_EQ(catalog.assignment(QString("Other"), QString(" ")).label, L::design);
}

} // namespace
