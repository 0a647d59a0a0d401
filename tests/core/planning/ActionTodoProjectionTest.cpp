#include "core/planning/ActionFeedbackDrawerRootTab.h"
#include "core/planning/ActionTodoBucket.h"
#include "core/planning/ActionTodoProjection.h"
#include "core/planning/DailyRecurringTodoProjection.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

ActionTodo processed(int n, ActionTodoAddress address, ActionTodoState state, const QDateTime& changedAt)
{
    ActionTodo t = todo(id(n), std::move(address), state);
    t.stateChangedAt = changedAt;
    return t;
}

TEST(ActionTodoProjection, FourListsOfTheDayAndWeekOfNow)
{
    const auto day = ActionTodoAddress::day(QStringLiteral("2025-03-05"));
    const auto week = ActionTodoAddress::week(QStringLiteral("2025-03-03"));
    const QDateTime now = local(shanghai, 2025, 3, 5, 15);
    const std::vector<ActionTodo> todos {
        todo(id(3), day, ActionTodoState::open, utc(2025, 3, 5, 2)),
        todo(id(2), day, ActionTodoState::open, utc(2025, 3, 5, 1)),
        todo(id(5), day, ActionTodoState::open, utc(2025, 3, 5, 1)), // same instant as 2: identifier order
        todo(id(4), week, ActionTodoState::open, utc(2025, 3, 4)),
        todo(id(6), ActionTodoAddress::day(QStringLiteral("2025-03-04")), ActionTodoState::open), // yesterday
        todo(id(7), ActionTodoAddress::week(QStringLiteral("2025-02-24")), ActionTodoState::open), // last week
        todo(id(8), ActionTodoAddress::day(QStringLiteral("2025-03-03")), ActionTodoState::open), // this Monday's day
        processed(10, day, ActionTodoState::completed, utc(2025, 3, 5, 3)),
        processed(11, day, ActionTodoState::dropped, utc(2025, 3, 5, 4)),
        processed(12, day, ActionTodoState::completed, utc(2025, 3, 5, 4)),
        processed(13, week, ActionTodoState::completed, utc(2025, 3, 5, 4)),
    };
    const auto p = ActionTodoProjection::make(todos, now, shanghai);
    EXPECT_EQ(ids(p.todayOpen), (std::vector { id(2), id(5), id(3) }));
    EXPECT_EQ(ids(p.thisWeekOpen), (std::vector { id(4) }));
    EXPECT_EQ(ids(p.todayProcessed), (std::vector { id(11), id(12), id(10) }));
    EXPECT_EQ(ids(p.thisWeekProcessed), (std::vector { id(13) }));
}

TEST(ActionTodoProjection, MondayKeyAndSundayOfTheWeek)
{
    const QString monday = QStringLiteral("2025-03-03");
    const std::vector<ActionTodo> todos { todo(id(1), ActionTodoAddress::day(monday)),
        todo(id(2), ActionTodoAddress::week(monday)) };
    struct Case {
        int day;
        std::vector<QUuid> today, week;
    };
    const Case cases[] = {
        { 3, { id(1) }, { id(2) } }, // the day todo keyed by Monday is a today todo only on Monday
        { 9, {}, { id(2) } }, // Sunday still lists this week's todos
        { 10, {}, {} }, // the next Monday drops them
    };
    for (const Case& c : cases) {
        const auto p = ActionTodoProjection::make(todos, local(shanghai, 2025, 3, c.day, 22), shanghai);
        EXPECT_EQ(ids(p.todayOpen), c.today) << c.day;
        EXPECT_EQ(ids(p.thisWeekOpen), c.week) << c.day;
    }
}

TEST(DailyRecurringTodoProjection, OccurrencesOfTheDayWithoutDropped)
{
    const auto day = ActionTodoAddress::day(QStringLiteral("2025-03-05"));
    const ActionTodoRecurrenceSnapshot snapshot { id(90), ActionTodoRecurrenceSchedule::daily() };
    auto occurrence = [&](int n, const ActionTodoAddress& address, ActionTodoState state, int hour) {
        ActionTodo t = todo(id(n), address, state, utc(2025, 3, 5, hour));
        t.title = QStringLiteral("习惯%1").arg(n);
        t.recurrence = snapshot;
        return t;
    };
    const std::vector<ActionTodo> todos {
        occurrence(1, day, ActionTodoState::completed, 3),
        occurrence(2, day, ActionTodoState::open, 1),
        occurrence(3, day, ActionTodoState::dropped, 0),
        occurrence(4, ActionTodoAddress::day(QStringLiteral("2025-03-04")), ActionTodoState::open, 0),
        todo(id(5), day), // not recurring
    };
    const auto p = DailyRecurringTodoProjection::make(todos, QStringLiteral("2025-03-05"));
    const std::vector<DailyRecurringTodoProjection::Item> expected {
        { id(2), QStringLiteral("习惯2"), QStringLiteral("未标记"), false },
        { id(1), QStringLiteral("习惯1"), QStringLiteral("已完成"), true },
    };
    EXPECT_EQ(p.items, expected);
    EXPECT_TRUE(DailyRecurringTodoProjection::make({}, QStringLiteral("2025-03-05")).items.empty());
}

TEST(ActionTodoVocabulary, BucketsAndDrawerTabs)
{
    EXPECT_EQ(Json::allCases<ActionTodoBucket>(), (std::array { ActionTodoBucket::today, ActionTodoBucket::thisWeek }));
    EXPECT_EQ(Json::enumName(ActionTodoBucket::thisWeek), "thisWeek");
    EXPECT_EQ(Json::enumFromName<ActionTodoBucket>(QStringLiteral("ThisWeek")), std::nullopt);
    EXPECT_EQ(sectionTitle(ActionTodoBucket::today), "今天");
    EXPECT_EQ(sectionTitle(ActionTodoBucket::thisWeek), "本周");

    EXPECT_EQ(Json::allCases<ActionFeedbackDrawerRootTab>(),
        (std::array { ActionFeedbackDrawerRootTab::summary, ActionFeedbackDrawerRootTab::todo }));
    EXPECT_EQ(Json::enumName(ActionFeedbackDrawerRootTab::summary), "日概览");
    EXPECT_EQ(Json::enumFromName<ActionFeedbackDrawerRootTab>(QStringLiteral("待办")), ActionFeedbackDrawerRootTab::todo);
    EXPECT_EQ(Json::enumFromName<ActionFeedbackDrawerRootTab>(QStringLiteral("todo")), std::nullopt);
}

} // namespace
