#include "core/visual/VisualIdentityResolver.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using R = VisualContextEvidenceRole;

// Boxes are normalised with the origin at the lower left, as the recogniser gives them.
VisualTextObservation line(const QString& text, double x, double y, double w, double h, float confidence)
{
    return {text, QRectF(x, y, w, h), confidence};
}

std::optional<VisualIdentityEvidence> chromePass(
    const std::vector<VisualTextObservation>& lines, VisualContextContainer container = VisualContextContainer::general)
{
    return VisualIdentityResolver::resolve(lines, {}, {QStringLiteral("Google Chrome"), QString(), QStringLiteral("Chrome")},
        false, true, container);
}

TEST(VisualIdentityResolver, FigmaAloneAtTheTopLeftResolvesAsAProduct)
{
    const auto result = chromePass({line(QStringLiteral("Figma"), 0.05, 0.90, 0.05, 0.03, 0.9f)});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("Figma"));
    EXPECT_EQ(result->role, R::productIdentity);
    EXPECT_EQ(result->provenance, VisualContextEvidenceProvenance::validatedGeometry);
    const auto score = VisualIdentityResolver::prominenceScore(
        line(QStringLiteral("Figma"), 0.05, 0.90, 0.05, 0.03, 0.9f), QStringLiteral("Figma"));
    ASSERT_TRUE(score);
    EXPECT_NEAR(*score, 0.8826, 1e-6);

    EXPECT_FALSE(chromePass({line(QStringLiteral("Figma"), 0.05, 0.90, 0.05, 0.03, 0.81f)}));
}

struct GateCase {
    const char* name;
    QString text;
    std::optional<QString> accepted;
    friend void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
};

class CandidateGate : public testing::TestWithParam<GateCase> {};

TEST_P(CandidateGate, AcceptsOnlyShortNonSensitiveTexts)
{
    EXPECT_EQ(VisualIdentityResolver::boundedCandidate(GetParam().text), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, CandidateGate,
    testing::Values(GateCase{"generic", QStringLiteral("Settings"), std::nullopt},
        GateCase{"browser", QStringLiteral("Safari"), std::nullopt},
        GateCase{"interfaceCommand", QStringLiteral("Open Location"), std::nullopt},
        GateCase{"sensitiveSubstring", QStringLiteral("Password Manager"), std::nullopt},
        GateCase{"email", QStringLiteral("me@example"), std::nullopt},
        GateCase{"path", QStringLiteral("src/main"), std::nullopt},
        GateCase{"backslash", QStringLiteral("C:\\temp"), std::nullopt},
        GateCase{"url", QStringLiteral("http://x"), std::nullopt},
        GateCase{"innerLineBreak", QStringLiteral("two\nlines"), std::nullopt},
        GateCase{"fileName", QStringLiteral("notes.md"), std::nullopt},
        GateCase{"fourWords", QStringLiteral("How to use Figma"), std::nullopt},
        GateCase{"sentenceWord", QStringLiteral("Use the tool"), std::nullopt},
        GateCase{"sentenceEnd", QStringLiteral("Fix layout now."), std::nullopt},
        GateCase{"oneCharacter", QStringLiteral("A"), std::nullopt},
        GateCase{"fortyOne", QString(41, QLatin1Char('a')), std::nullopt},
        GateCase{"forty", QString(40, QLatin1Char('a')), QString(40, QLatin1Char('a'))},
        GateCase{"two", QStringLiteral("ab"), QStringLiteral("ab")},
        GateCase{"digitsOnly", QStringLiteral("2024"), std::nullopt},
        GateCase{"chineseLogin", QStringLiteral("修复登录问题"), std::nullopt},
        GateCase{"punctuationTrimmed", QStringLiteral("  «Atlas»  "), QStringLiteral("Atlas")},
        GateCase{"emojiEnds", QStringLiteral("🚀Launch🚀"), QStringLiteral("Launch")},
        GateCase{"ideographicSpace", QStringLiteral("季度\u3000规划"), QStringLiteral("季度\u3000规划")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisualIdentityResolver, WordingDecidesTheRoleOfAnIdentityReadBack)
{
    EXPECT_EQ(VisualIdentityResolver::validatedEvidence(QStringLiteral("lark"), std::nullopt),
        (VisualIdentityEvidence{QStringLiteral("飞书"), R::productIdentity, std::nullopt}));
    EXPECT_EQ(VisualIdentityResolver::validatedEvidence(QStringLiteral("FeiShu"), R::workTopic),
        (VisualIdentityEvidence{QStringLiteral("飞书"), R::workTopic, std::nullopt}));
    EXPECT_EQ(VisualIdentityResolver::validatedEvidence(QStringLiteral("修复同步问题"), std::nullopt),
        (VisualIdentityEvidence{QStringLiteral("修复同步问题"), R::workTopic, std::nullopt}));
    EXPECT_EQ(VisualIdentityResolver::validatedEvidence(QStringLiteral("Linear"), std::nullopt),
        (VisualIdentityEvidence{QStringLiteral("Linear"), R::productIdentity, std::nullopt}));
    EXPECT_FALSE(VisualIdentityResolver::validatedEvidence(QStringLiteral("季度规划"), std::nullopt));
    EXPECT_FALSE(VisualIdentityResolver::validatedEvidence(QStringLiteral("Road Map"), R::productIdentity));
}

TEST(VisualIdentityResolver, ReferenceNamesMatchWholeWordsOnly)
{
    const auto whole = [](const QString& text, const QString& project) {
        return VisualIdentityResolver::resolve({line(text, 0.05, 0.88, 0.3, 0.05, 0.95f)}, {project}, {}, true, false,
            VisualContextContainer::general);
    };
    EXPECT_TRUE(whole(QStringLiteral("app"), QStringLiteral("App")));
    EXPECT_FALSE(whole(QStringLiteral("apps overview"), QStringLiteral("App")));
    ASSERT_TRUE(whole(QStringLiteral("Atlas roadmap review"), QStringLiteral("Atlas")));
    EXPECT_EQ(whole(QStringLiteral("Atlas roadmap review"), QStringLiteral("Atlas"))->role, R::workTopic);
    EXPECT_FALSE(whole(QStringLiteral("Atlases"), QStringLiteral("Atlas")));
    EXPECT_TRUE(whole(QStringLiteral("the road   map today"), QStringLiteral("Road Map")));
    EXPECT_FALSE(whole(QStringLiteral("Tasks"), QStringLiteral("Tasks")));
}

TEST(VisualIdentityResolver, AProjectNameInTheMiddleCountsOnlyOutsideTheChromePass)
{
    const auto middle = line(QStringLiteral("Atlas"), 0.40, 0.40, 0.2, 0.05, 0.95f);
    EXPECT_TRUE(VisualIdentityResolver::resolve(
        {middle}, {QStringLiteral("Atlas")}, {}, true, false, VisualContextContainer::general));
    EXPECT_FALSE(VisualIdentityResolver::resolve(
        {middle}, {QStringLiteral("Atlas")}, {}, false, true, VisualContextContainer::general));
}

TEST(VisualIdentityResolver, ExcludedNamesAndTheConversationListAreSkipped)
{
    const auto top = line(QStringLiteral("Figma"), 0.05, 0.90, 0.05, 0.03, 0.9f);
    EXPECT_FALSE(VisualIdentityResolver::resolve({top}, {}, {QStringLiteral("FIGMA")}, false, true,
        VisualContextContainer::general));

    const auto inList = line(QStringLiteral("Atlas"), 0.05, 0.5, 0.2, 0.05, 0.95f);
    EXPECT_TRUE(VisualIdentityResolver::resolve(
        {inList}, {QStringLiteral("Atlas")}, {}, true, false, VisualContextContainer::general));
    EXPECT_FALSE(VisualIdentityResolver::resolve(
        {inList}, {QStringLiteral("Atlas")}, {}, true, false, VisualContextContainer::conversational));
}

TEST(VisualIdentityResolver, TheBestMustLeadTheRunnerUpByTwelveHundredths)
{
    // Two product names in the chrome with nearly equal prominence are ambiguous.
    const auto a = line(QStringLiteral("Figma"), 0.05, 0.90, 0.05, 0.03, 0.9f);
    const auto b = line(QStringLiteral("Sketch"), 0.10, 0.90, 0.05, 0.03, 0.9f);
    EXPECT_FALSE(chromePass({a, b}));
    // A far weaker second line leaves the first standing.
    const auto weak = line(QStringLiteral("Sketch"), 0.45, 0.73, 0.05, 0.02, 0.83f);
    ASSERT_TRUE(chromePass({a, weak}));
    EXPECT_EQ(chromePass({a, weak})->name, QStringLiteral("Figma"));
}

TEST(VisualIdentityResolver, AConversationTitleAtTheTopBecomesTheWorkTopic)
{
    const auto title = line(QStringLiteral("季度规划复盘"), 0.30, 0.955, 0.2, 0.03, 0.6f);
    const auto result = chromePass({title}, VisualContextContainer::conversational);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, QStringLiteral("季度规划复盘"));
    EXPECT_EQ(result->role, R::workTopic);
    EXPECT_FALSE(chromePass({title}, VisualContextContainer::general));
}

TEST(VisualIdentityResolver, DiscriminativeReferences)
{
    EXPECT_TRUE(VisualIdentityResolver::isDiscriminativeEmbeddedReference(QStringLiteral("Atlas")));
    EXPECT_FALSE(VisualIdentityResolver::isDiscriminativeEmbeddedReference(QStringLiteral("App")));
    EXPECT_TRUE(VisualIdentityResolver::isDiscriminativeEmbeddedReference(QStringLiteral("季度会")));
    EXPECT_FALSE(VisualIdentityResolver::isDiscriminativeEmbeddedReference(QStringLiteral("季度")));
}

} // namespace
