#include "app/dailyclose/DailyHandoffReceiptPresentation.h"
#include "app/dailyclose/DailyReviewFactsPresentation.h"
#include "app/dailyclose/DailyReviewLocalReportProjection.h"

#include <gtest/gtest.h>

namespace {

const Calendar utc(QStringLiteral("UTC"));

QDateTime at(int hour, int minute = 0, int day = 5)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

TimeBlock block(const QString& title, QDateTime start, std::optional<QDateTime> end,
    TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = QUuid::createUuid();
    b.title = title;
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    return b;
}

DailyReviewLocalReportProjection report(const std::vector<TimeBlock>& blocks, QDateTime now = at(23, 59))
{
    return DailyReviewLocalReportProjection::make(blocks, {}, {}, at(12), now, utc);
}

TEST(DailyReviewLocalReportTest, OverlapsCountOnceAndTouchingRunsJoin)
{
    struct Case {
        std::pair<int, int> second; // hours and minutes of the second block's start
        int secondEndHour;
        double expected;
    };
    for (const Case& c : { Case { { 9, 30 }, 11, 7200 }, Case { { 10, 0 }, 11, 7200 }, Case { { 10, 30 }, 11, 5400 } }) {
        const auto r = report({ block(QStringLiteral("a"), at(9), at(10)),
            block(QStringLiteral("b"), at(c.second.first, c.second.second), at(c.secondEndHour)) });
        EXPECT_EQ(r.recordedSeconds, c.expected);
    }
}

TEST(DailyReviewLocalReportTest, BlocksAreCutToTheCalendarDayAndToNow)
{
    const auto r = report({ block(QStringLiteral("night"), at(22, 0, 4), at(1)),
                              block(QStringLiteral("open"), at(9), std::nullopt),
                              block(QStringLiteral("skipped"), at(6), at(8), TimeBlockState::skipped) },
        at(10));
    // 00:00-01:00 and 09:00-10:00 (now); the skipped block does not count.
    EXPECT_EQ(r.recordedSeconds, 7200);
    EXPECT_EQ(r.activeRangeText, QStringLiteral("00:00 至 10:00"));
    ASSERT_EQ(r.blocks.size(), 2U);
    // Equal lengths by title.
    EXPECT_EQ(r.blocks[0].title, QStringLiteral("night"));
    EXPECT_EQ(r.overview, QStringLiteral("3月5日共追踪 2小时，活动大致分布在 00:00 至 10:00。"));

    const auto empty = report({ block(QStringLiteral("x"), at(6), at(8), TimeBlockState::skipped) });
    EXPECT_EQ(empty.overview, QStringLiteral("3月5日没有可见的时间记录。"));
    EXPECT_FALSE(empty.activeRangeText);
    EXPECT_TRUE(empty.projects.empty());
}

TEST(DailyReviewLocalReportTest, PlaceholderTitlesStayOutAndFiveAreKept)
{
    std::vector<TimeBlock> blocks;
    for (int i = 0; i < 6; ++i)
        blocks.push_back(block(QStringLiteral("b%1").arg(i), at(8 + i), at(8 + i).addSecs(600 + 60 * i)));
    blocks.push_back(block(QString(), at(15), at(18), TimeBlockState::needsConfirmation));
    const auto r = report(blocks);
    ASSERT_EQ(r.blocks.size(), 5U);
    EXPECT_EQ(r.blocks.front().title, QStringLiteral("b5"));
    EXPECT_EQ(r.blocks.back().title, QStringLiteral("b1"));
}

TEST(DailyReviewLocalReportTest, DurationTexts)
{
    struct Case {
        double seconds;
        const char* expected;
    };
    for (const Case& c : { Case { 0, "0分钟" }, Case { 3599, "59分钟" }, Case { 3600, "1小时" }, Case { 3660, "1小时1分钟" } })
        EXPECT_EQ(DailyReviewLocalReportProjection::durationText(c.seconds), QString::fromUtf8(c.expected));
}

TEST(DailyReviewFactsTest, HeadlineNamesALeadingProjectButNeverTheUnassignedBucket)
{
    DailyReviewLocalReportProjection r;
    EXPECT_EQ(DailyReviewFactsPresentation::headline(r), QStringLiteral("今天还没有可见的时间记录。"));
    r.recordedSeconds = 4 * 3600;
    r.projects = { { QStringLiteral("unassigned"), QStringLiteral("未归类"), 9000, ThemeColorToken::unconfirmed },
        { QStringLiteral("P"), QStringLiteral("写作"), 5400, ThemeColorToken::focus } };
    EXPECT_EQ(DailyReviewFactsPresentation::headline(r), QStringLiteral("今天留下了 4h 的时间记录。"));
    std::swap(r.projects[0], r.projects[1]);
    EXPECT_EQ(DailyReviewFactsPresentation::headline(r), QStringLiteral("今天的时间，主要留在了 写作。"));
    r.activeRangeText = QStringLiteral("08:55 至 23:10");
    EXPECT_EQ(DailyReviewFactsPresentation::rangeLine(r), QStringLiteral("活动从 08:55 延续到 23:10"));
    // Under a second in total: the slices cover only that share.
    const std::vector<DaySummaryProjection::Item> tiny { { "a", "a", 0.25, ThemeColorToken::focus } };
    EXPECT_DOUBLE_EQ(DailyReviewFactsPresentation::fractionBefore(tiny, 1), 0.25);
}

TEST(DailyHandoffReceiptTest, ColumnAndGutterFollowThePageWidth)
{
    struct Case {
        double width;
        int column;
        double gutter;
    };
    for (const Case& c : { Case { 839, 390, 92.29 }, Case { 840, 430, 92.4 }, Case { 500, 390, 60 }, Case { 2000, 430, 200 } }) {
        EXPECT_EQ(DailyHandoffReceiptPresentation::columnWidth(c.width), c.column) << c.width;
        EXPECT_NEAR(DailyHandoffReceiptPresentation::gutterWidth(c.width), c.gutter, 1e-9) << c.width;
    }
}

TEST(DailyHandoffReceiptTest, WhatTheReceiptKeeps)
{
    namespace P = DailyHandoffReceiptPresentation;
    EXPECT_EQ(P::progressText(DailyProgressDecision::noClearProgress()), QStringLiteral("没有明确推进"));
    EXPECT_FALSE(P::progressText(DailyProgressDecision::notProvided()));
    EXPECT_FALSE(P::progressText(DailyProgressDecision::makeText(QStringLiteral(" \n "))));
    EXPECT_EQ(P::progressText(DailyProgressDecision::makeText(QStringLiteral(" kept "))), QStringLiteral(" kept "));
    EXPECT_FALSE(P::signalText(QStringLiteral("  ")));

    ActionTodo task;
    task.id = QUuid::createUuid();
    task.title = QStringLiteral("task");
    task.state = ActionTodoState::completed; // still an ordinary card
    DailyReview review;
    review.tomorrowDecision = DailyTomorrowDecision::none();
    EXPECT_FALSE(P::hasTomorrowItems(review));
    EXPECT_EQ(P::footnote(review), QStringLiteral("明天的 Day Plan 保持为空。"));
    review.additionalTodoIDs = { task.id };
    auto cards = P::cards(review, { task }, {});
    ASSERT_EQ(cards.size(), 1U);
    EXPECT_FALSE(cards[0].isCore);
    EXPECT_EQ(cards[0].roleText, QStringLiteral("任务"));
    EXPECT_EQ(cards[0].projectName, QStringLiteral("未分配"));

    review.tomorrowDecision = DailyTomorrowDecision::todo(QUuid::createUuid()); // deleted since
    cards = P::cards(review, { task }, {});
    ASSERT_EQ(cards.size(), 2U);
    EXPECT_TRUE(cards[0].isCore);
    EXPECT_FALSE(cards[0].isAvailable);
    EXPECT_TRUE(cards[1].isAvailable);
    EXPECT_EQ(P::footnote(review), QStringLiteral("这些任务已加入明天的 Day Plan，明天可以继续调整。"));
}

} // namespace
