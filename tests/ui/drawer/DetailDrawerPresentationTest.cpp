#include "ui/drawer/DetailDrawerPresentation.h"

#include "app/shell/GlobalRightContextPolicy.h"

#include <gtest/gtest.h>

namespace {

namespace P = DetailDrawerPresentation;
using Source = DayPlanContextSource;

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QDateTime local(const char* text)
{
    // Shanghai is UTC+8 without clock changes.
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).addSecs(-8 * 3600).toUTC();
}

TEST(DetailDrawerPresentationTest, ContentChoiceFocusThenBatchThenBlock)
{
    struct Case {
        bool focus;
        std::size_t batch;
        bool block;
        DetailDrawerContent expected;
    };
    const Case cases[] = {
        { true, 3, true, DetailDrawerContent::focusDetail },
        { false, 2, true, DetailDrawerContent::batchDetail },
        { false, 1, true, DetailDrawerContent::blockDetail },
        { false, 1, false, DetailDrawerContent::root },
        { false, 0, false, DetailDrawerContent::root },
    };
    for (const auto& c : cases)
        EXPECT_EQ(P::content(c.focus, c.batch, c.block), c.expected);

    // An unknown focus session id still counts as showing a detail.
    TodayZedeRiviViewState day;
    day.selectedFocusSessionId = QUuid::createUuid();
    EXPECT_FALSE(P::selectedFocusSession(day));
    EXPECT_TRUE(P::isShowingDetail(day, false, 0));
    day.selectedFocusSessionId.reset();
    EXPECT_FALSE(P::isShowingDetail(day, false, 0));
    EXPECT_TRUE(P::isShowingDetail(day, false, 1));
}

TEST(DetailDrawerPresentationTest, SelectedBlocksSkipSkippedAndSortByStart)
{
    TodayZedeRiviViewState day;
    auto make = [&](int minute, TimeBlockState state) {
        TimeBlock b;
        b.id = QUuid::createUuid();
        b.startAt = local("2026-03-05T10:00:00").addSecs(minute * 60);
        b.state = state;
        day.blocks.push_back(b);
        return b.id;
    };
    const QUuid late = make(60, TimeBlockState::confirmed);
    const QUuid skipped = make(0, TimeBlockState::skipped);
    const QUuid early = make(10, TimeBlockState::needsConfirmation);
    const auto selected = P::selectedTimeBlocks(day, { late, skipped, early });
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0].id, early);
    EXPECT_EQ(selected[1].id, late);
    day.selectedBlockId = QUuid::createUuid();
    EXPECT_FALSE(P::selectedBlock(day));
    day.selectedBlockId = late;
    EXPECT_EQ(P::selectedBlock(day)->id, late);
}

TEST(DetailDrawerPresentationTest, RootSourcesAndRail)
{
    EXPECT_EQ(P::displayedRootSource(Source::todos, true), Source::todos);
    EXPECT_EQ(P::displayedRootSource(Source::todos, false), Source::overview);
    EXPECT_EQ(P::displayedRootSource(Source::thoughts, false), Source::thoughts);
    EXPECT_TRUE(P::showsRoundedDaySummary(false, Source::overview));
    EXPECT_FALSE(P::showsRoundedDaySummary(true, Source::overview));
    EXPECT_FALSE(P::showsRoundedDaySummary(false, Source::todos));
    EXPECT_EQ(P::rootSource(ActionFeedbackDrawerRootTab::todo), Source::todos);
    EXPECT_EQ(P::rootSource(ActionFeedbackDrawerRootTab::summary), Source::overview);
    EXPECT_EQ(P::availableSources(false), (std::set<Source> { Source::overview, Source::thoughts }));
    EXPECT_EQ(P::availableSources(true).size(), 8u);

    // The drawer's rail is the shell's: the time flow's items of the right context policy.
    std::vector<Source> rail;
    for (const auto& item : GlobalRightContextPolicy::zedeRiviItems())
        rail.push_back(*Json::enumFromName<Source>(item.source));
    EXPECT_EQ(rail, (std::vector<Source> { Source::overview, Source::thoughts, Source::todos, Source::weeklyContext,
                        Source::habits, Source::backlog }));
    EXPECT_EQ(P::title(Source::overview), QStringLiteral("日概览"));
    EXPECT_EQ(P::title(Source::todos), QStringLiteral("当日 Todo"));
}

TEST(DetailDrawerPresentationTest, HandoffEntryAndTraceTexts)
{
    const QDateTime now = local("2026-03-05T22:00:00");
    EXPECT_TRUE(P::dailyHandoffReviewDate(local("2026-03-05T09:00:00"), now, shanghai));
    EXPECT_TRUE(P::dailyHandoffReviewDate(local("2026-03-04T09:00:00"), now, shanghai));
    EXPECT_FALSE(P::dailyHandoffReviewDate(local("2026-03-03T09:00:00"), now, shanghai));
    EXPECT_EQ(P::handoffEntryTitle(true, true), QStringLiteral("查看今天留下"));
    EXPECT_EQ(P::handoffEntryTitle(true, false), QStringLiteral("查看这天留下"));
    EXPECT_EQ(P::handoffEntryTitle(false, false), QStringLiteral("收好今天"));
    EXPECT_EQ(P::returnTraceProgressText(DailyProgressDecision::notProvided()), QStringLiteral("昨天没有填写判断。"));
    EXPECT_EQ(P::returnTraceProgressText(DailyProgressDecision::noClearProgress()), QStringLiteral("昨天没有明确推进。"));
    EXPECT_EQ(P::returnTraceProgressText(DailyProgressDecision::makeText({})), QString());
}

} // namespace
