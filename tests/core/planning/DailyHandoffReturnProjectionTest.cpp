#include "core/planning/DailyHandoffReturnProjection.h"

#include <gtest/gtest.h>

namespace {

using Kind = DailyHandoffReturnProjection::TodoLine::CanonicalState::Kind;

ActionTodo todo(const char* title, ActionTodoState state, ActionTodoAddress address)
{
    ActionTodo t;
    t.id = QUuid::createUuid();
    t.title = QString::fromUtf8(title);
    t.state = state;
    t.address = address;
    return t;
}

TEST(DailyHandoffReturnProjectionTest, LinesCarryWhereEachTodoStandsNow)
{
    const auto open = todo("open", ActionTodoState::open, ActionTodoAddress::day(QStringLiteral("2026-03-06")));
    const auto done = todo("done", ActionTodoState::completed, ActionTodoAddress::day(QStringLiteral("2026-03-02")));
    const auto dropped = todo("dropped", ActionTodoState::dropped, ActionTodoAddress::day(QStringLiteral("2026-03-06")));
    const auto movedDay = todo("day", ActionTodoState::open, ActionTodoAddress::day(QStringLiteral("2026-03-09")));
    const auto movedWeek = todo("week", ActionTodoState::open, ActionTodoAddress::week(QStringLiteral("2026-03-09")));
    DailyReview review;
    review.localDateKey = QStringLiteral("2026-03-05");
    review.tomorrowDecision = DailyTomorrowDecision::todo(open.id);
    const QUuid gone = QUuid::createUuid();
    review.additionalTodoIDs = { done.id, dropped.id, movedDay.id, movedWeek.id, gone };
    review.evidenceBlockIDs = { QUuid::createUuid(), QUuid::createUuid() };

    const auto p = DailyHandoffReturnProjection::make(
        review, { open, done, dropped, movedDay, movedWeek }, QStringLiteral("2026-03-06"));
    ASSERT_TRUE(p.primaryLine);
    EXPECT_TRUE(p.primaryLine->isPrimary);
    EXPECT_EQ(p.primaryLine->state.kind, Kind::open);
    ASSERT_EQ(p.additionalLines.size(), 5u);
    EXPECT_EQ(p.additionalLines[0].state.kind, Kind::completed);
    EXPECT_EQ(p.additionalLines[1].state.kind, Kind::dropped);
    EXPECT_EQ(p.additionalLines[2].state, (DailyHandoffReturnProjection::TodoLine::CanonicalState { Kind::moved, "2026-03-09" }));
    EXPECT_EQ(p.additionalLines[3].state.movedTo, QStringLiteral("2026-03-09 当周"));
    EXPECT_EQ(p.additionalLines[4].state.kind, Kind::missing);
    EXPECT_FALSE(p.additionalLines[4].title);
    EXPECT_FALSE(p.additionalLines[4].isPrimary);
    EXPECT_EQ(p.sourceCount, 2);
    EXPECT_EQ(p.traceTodoSummary(), QStringLiteral("1 项首先继续 + 5"));
}

TEST(DailyHandoffReturnProjectionTest, TraceSummaryAndAddressedDay)
{
    DailyHandoffReturnProjection p;
    EXPECT_EQ(p.traceTodoSummary(), QStringLiteral("没有留下待办"));
    p.additionalLines.resize(2);
    EXPECT_EQ(p.traceTodoSummary(), QStringLiteral("+ 2"));

    const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    EXPECT_EQ(DailyHandoffReturnProjection::addressedDateKey(QStringLiteral("2026-03-05"), calendar), QStringLiteral("2026-03-06"));
    EXPECT_EQ(DailyHandoffReturnProjection::addressedDateKey(QStringLiteral("2026-12-31"), calendar), QStringLiteral("2027-01-01"));
    EXPECT_EQ(DailyHandoffReturnProjection::addressedDateKey(QStringLiteral("2026-02-30"), calendar), std::nullopt);
    EXPECT_EQ(DailyHandoffReturnProjection::addressedDateKey(QStringLiteral("2026-03"), calendar), std::nullopt);
    EXPECT_EQ(DailyHandoffReturnProjection::addressedDateKey(QStringLiteral("garbage"), calendar), std::nullopt);
}

} // namespace
