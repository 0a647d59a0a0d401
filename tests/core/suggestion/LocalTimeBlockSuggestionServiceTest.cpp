#include "core/suggestion/LocalTimeBlockSuggestionService.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace {

QDateTime at(int hour, int minute)
{
    return QDateTime(QDate(2026, 3, 5), QTime(hour, minute), QTimeZone::utc());
}

Theme theme(const char* name, bool archived = false)
{
    Theme t;
    t.id = QUuid::createUuid();
    t.name = QString::fromUtf8(name);
    t.isArchived = archived;
    return t;
}

Evidence line(EvidenceKind kind, const QString& title, std::optional<double> duration = std::nullopt)
{
    return Evidence { QUuid::createUuid(), kind, title, QStringLiteral("detail"), duration };
}

TimeBlock block(std::optional<QDateTime> end)
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.startAt = at(9, 0);
    b.endAt = end;
    b.title = QStringLiteral(" 写作 ");
    b.label = TimeBlockLabel::breakTime;
    b.state = TimeBlockState::confirmed;
    return b;
}

TEST(LocalTimeBlockSuggestionService, DurationIsTheSpanToNowForAnOpenBlockAndNeverBelowOneSecond)
{
    struct Case {
        const char* name;
        std::optional<QDateTime> end;
        double duration;
    };
    const Case cases[] {
        { "open, measured at now", std::nullopt, 600 },
        { "ends at its start", at(9, 0), 1 },
        { "ends before its start", at(8, 0), 1 },
        { "finished", at(9, 30), 1800 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto p = LocalTimeBlockSuggestionService::payload(block(c.end), at(9, 10), {});
        EXPECT_DOUBLE_EQ(p.duration, c.duration);
        EXPECT_EQ(p.endAt, c.end);
        EXPECT_EQ(p.toJson().contains(QStringLiteral("endAt")), c.end.has_value());
    }
}

TEST(LocalTimeBlockSuggestionService, CopiesLocalNamingAndOffersOnlySelectableLabelsAndUnarchivedProjects)
{
    TimeBlock b = block(at(9, 30));
    b.theme = theme(" Alpha ");
    const auto p = LocalTimeBlockSuggestionService::payload(
        b, at(10, 0), { theme("A"), theme(" A"), theme("a"), theme("B", true), theme("  ") });
    EXPECT_EQ(p.localTitle, QStringLiteral(" 写作 "));
    EXPECT_EQ(p.localThemeName, QStringLiteral(" Alpha "));
    EXPECT_EQ(p.localLabel, TimeBlockLabel::breakTime);
    EXPECT_EQ(p.availableThemeNames, (std::vector<QString> { QStringLiteral("A"), QStringLiteral("a") }));
    EXPECT_EQ(p.availableLabels.size(), 11U);
    for (TimeBlockLabel hidden : { TimeBlockLabel::breakTime, TimeBlockLabel::unclear })
        EXPECT_EQ(std::count(p.availableLabels.begin(), p.availableLabels.end(), hidden), 0);
    EXPECT_EQ(p.semanticContext, TimeBlockSemanticContext::empty());
    EXPECT_TRUE(p.outboundPrivacyRules.empty());

    b.theme.reset();
    const auto none = LocalTimeBlockSuggestionService::payload(b, at(10, 0), { theme("B", true) });
    EXPECT_FALSE(none.localThemeName.has_value());
    EXPECT_TRUE(none.availableThemeNames.empty());
}

TEST(LocalTimeBlockSuggestionService, SummarisesTheFirstSixKeptEvidenceLinesWithoutDetail)
{
    TimeBlock b = block(at(9, 30));
    b.evidence = { line(EvidenceKind::windowTitle, QStringLiteral("secret title")),
        line(EvidenceKind::url, QStringLiteral("https://example.com/path")),
        line(EvidenceKind::userCorrection, QStringLiteral("改名")) };
    EXPECT_TRUE(LocalTimeBlockSuggestionService::payload(b, at(10, 0), {}).evidence.empty());

    for (int i = 0; i < 9; ++i)
        b.evidence.push_back(line(EvidenceKind::app, QStringLiteral("App %1").arg(i), 60.0 * i));
    const auto summaries = LocalTimeBlockSuggestionService::payload(b, at(10, 0), {}).evidence;
    ASSERT_EQ(summaries.size(), 6U);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(summaries[i].title, QStringLiteral("App %1").arg(i));
        EXPECT_EQ(summaries[i].duration, 60.0 * i);
        EXPECT_FALSE(summaries[i].detail.has_value());
    }
}

} // namespace
