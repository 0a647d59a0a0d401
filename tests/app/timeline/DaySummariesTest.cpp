#include "ReviewFixtures.h"

#include "app/timeline/RecordingSelectionSuggestionRule.h"
#include "app/timeline/TimelineDaySummaries.h"

#include <gtest/gtest.h>

namespace {

using namespace Review;
using S = TimeBlockState;

TEST(DaySummaries, TodayRefinesTheGeneratorsSummaryWithTheFinalBlocks)
{
    TodaySummary generated { QStringLiteral("今天"), QStringLiteral("生成的"), 9, QStringLiteral("5m"),
        QStringLiteral("i") };
    const std::vector<TimeBlock> blocks { Block("w", at(9, 0), at(10, 0)),
        Block("s", at(10, 0), at(11, 0), S::skipped), Block("first", at(11, 0), std::nullopt, S::recording),
        Block("second", at(12, 0), std::nullopt, S::recording),
        Block("hidden rec", at(12, 30), std::nullopt, S::skipped) };
    const TodaySummary s = TimelineDaySummaries::today(generated, blocks, at(13, 30));
    EXPECT_EQ(s.pendingCount, 1);
    EXPECT_EQ(s.currentFocus, QStringLiteral("second · 1h 30m"));
    EXPECT_EQ(s.entertainmentDelta, QStringLiteral("5m"));
    EXPECT_EQ(TimelineDaySummaries::today(generated, { blocks[0] }, at(13, 30)).currentFocus,
        QStringLiteral("生成的"));
}

TEST(DaySummaries, PastDayFromItsStoredBlocks)
{
    const QDateTime date = shanghai().startOfDay(at(12, 0));
    const TodaySummary empty = TimelineDaySummaries::selectedDay(date, {}, at(26, 59), shanghai());
    EXPECT_EQ(empty.currentFocus, QStringLiteral("没有记录 · 0m"));
    EXPECT_EQ(empty.insight, QStringLiteral("当天没有本机记录"));
    EXPECT_EQ(empty.entertainmentDelta, QStringLiteral("0m"));
    EXPECT_EQ(empty.pendingCount, 0);

    const std::vector<TimeBlock> blocks {
        Block("video", at(9, 0), at(10, 30)).label(TimeBlockLabel::entertainment),
        Block("skipped video", at(11, 0), at(12, 0), S::skipped).label(TimeBlockLabel::entertainment),
        Block("  ", at(20, 0), std::nullopt, S::needsConfirmation)
    };
    const TodaySummary s = TimelineDaySummaries::selectedDay(date, blocks, at(21, 15), shanghai());
    EXPECT_EQ(s.currentFocus, QStringLiteral("待确认 · 1h 15m"));
    EXPECT_EQ(s.entertainmentDelta, QStringLiteral("1h 30m"));
    EXPECT_EQ(s.pendingCount, 2);
    EXPECT_EQ(s.insight, QStringLiteral("已载入当天记录"));

    // The last block reads as on every other screen: white-space runs folded to one space.
    const std::vector<TimeBlock> written { Block("  写  周报\n\t草稿 ", at(9, 0), at(9, 45)) };
    EXPECT_EQ(TimelineDaySummaries::selectedDay(date, written, at(21, 15), shanghai()).currentFocus,
        QStringLiteral("写 周报 草稿 · 45m"));
}

TEST(RecordingSelectionSuggestionRule, AsksOnlyForAnUndescribedBlockWithoutSuggestion)
{
    const auto with = [](std::optional<TimeBlockSuggestion> suggestion, std::vector<Evidence> evidence = {}) {
        TimeBlock b = Block("rec", at(9, 0), std::nullopt, S::recording);
        b.suggestion = suggestion;
        b.evidence = std::move(evidence);
        return RecordingSelectionSuggestionRule::shouldGenerate(b, AISettings {});
    };
    TimeBlockSuggestion localPending;
    localPending.source = TimeBlockSuggestionSource::localRule;
    TimeBlockSuggestion localAccepted = localPending;
    localAccepted.status = TimeBlockSuggestionStatus::accepted;
    TimeBlockSuggestion onlinePending;
    const auto line = [](EvidenceKind kind, const char* title) {
        return Evidence { id(QString::fromUtf8(title)), kind, QString::fromUtf8(title), {}, {} };
    };
    EXPECT_TRUE(with(std::nullopt));
    EXPECT_TRUE(with(localPending));
    EXPECT_FALSE(with(onlinePending));
    EXPECT_FALSE(with(localAccepted));
    EXPECT_FALSE(with(std::nullopt, { line(EvidenceKind::userCorrection, "编辑描述") }));
    EXPECT_TRUE(with(std::nullopt,
        { line(EvidenceKind::userCorrection, "合并"), line(EvidenceKind::userCorrection, "保持分开") }));
    EXPECT_TRUE(with(std::nullopt, { line(EvidenceKind::app, "改名") }));

    // Asking to confirm before sending means a selection sends nothing by itself.
    AISettings confirmFirst;
    confirmFirst.confirmBeforeSend = true;
    EXPECT_FALSE(RecordingSelectionSuggestionRule::shouldGenerate(
        Block("rec", at(9, 0), std::nullopt, S::recording), confirmFirst));
}

} // namespace

#include "app/timeline/ProjectCreationRules.h"

namespace {

TEST(ProjectCreationRules, LeastUsedPaletteColourAndNamesWithoutCaseOrAccents)
{
    using C = ThemeColorToken;
    EXPECT_EQ(ProjectCreationRules::suggestedColor({}), C::focus);
    EXPECT_EQ(ProjectCreationRules::suggestedColor({ C::focus }), C::research);
    EXPECT_EQ(ProjectCreationRules::suggestedColor({ C::focus, C::research, C::communication, C::deviate,
                  C::rest, C::orange, C::plum, C::lime, C::focus }),
        C::research);
    EXPECT_EQ(ProjectCreationRules::suggestedColor({ C::unconfirmed, C::unconfirmed }), C::focus);

    const Theme writing = Review::project(QStringLiteral("writing"));
    const Theme archived = Review::project(QStringLiteral("Café"), ThemeColorToken::plum, true);
    EXPECT_EQ(ProjectCreationRules::existing({ archived, writing }, QStringLiteral("  Writing \n")), writing);
    EXPECT_TRUE(ProjectCreationRules::sameName(QStringLiteral("Wrïting"), QStringLiteral("writing")));
    // Only case and diacritics fold: width forms stay apart, and a stored name keeps its blanks.
    EXPECT_FALSE(ProjectCreationRules::sameName(QStringLiteral("writing"), QStringLiteral("ｗｒｉｔｉｎｇ")));
    EXPECT_FALSE(ProjectCreationRules::sameName(QStringLiteral(" writing"), QStringLiteral("writing")));
    EXPECT_FALSE(ProjectCreationRules::existing({ archived }, QStringLiteral("cafe")));
}

} // namespace
