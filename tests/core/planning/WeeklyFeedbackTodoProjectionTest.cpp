#include "PlanningTestSupport.h"

#include "core/planning/WeeklyFeedbackTodoProjection.h"

namespace {

using namespace planning_test;

const QString week = QStringLiteral("2025-03-03");

ActionTodo projectTodo(int n, ActionTodoAddress address, std::optional<int> project = 1,
    const QDateTime& created = utc(2025, 3, 5, 8))
{
    ActionTodo t = todo(id(n), std::move(address), ActionTodoState::open, created);
    if (project)
        t.projectID = id(*project);
    return t;
}

std::vector<QUuid> made(const std::vector<ActionTodo>& counted, const std::vector<ActionTodo>& todos,
    const QString& key = week, const Calendar& calendar = Calendar(QStringLiteral("Asia/Shanghai")))
{
    std::vector<QUuid> ids;
    for (const auto& t : WeeklyFeedbackTodoProjection::make(id(1), key, counted, todos, calendar))
        ids.push_back(t.id);
    return ids;
}

TEST(WeeklyFeedbackTodoProjectionTest, TakesCountedTodosAndDaysInsideTheWeekOnly)
{
    const auto weekTodo = projectTodo(10, ActionTodoAddress::week(week));
    const auto uncountedWeekTodo = projectTodo(11, ActionTodoAddress::week(week));
    const auto monday = projectTodo(12, ActionTodoAddress::day(QStringLiteral("2025-03-03")));
    const auto sunday = projectTodo(13, ActionTodoAddress::day(QStringLiteral("2025-03-09")));
    const auto nextMonday = projectTodo(14, ActionTodoAddress::day(QStringLiteral("2025-03-10")));
    const auto unpadded = projectTodo(15, ActionTodoAddress::day(QStringLiteral("2025-3-4")));
    const auto otherProject = projectTodo(16, ActionTodoAddress::week(week), 2);
    const auto noProject = projectTodo(17, ActionTodoAddress::day(QStringLiteral("2025-03-04")), std::nullopt);
    const std::vector<ActionTodo> all { weekTodo, uncountedWeekTodo, monday, sunday, nextMonday, unpadded,
        otherProject, noProject };

    EXPECT_EQ(made({ weekTodo, otherProject, noProject }, all), (std::vector<QUuid> { id(10), id(12), id(13) }));
    // Only elements of the full list come back; a malformed week gives nothing.
    EXPECT_TRUE(made({ weekTodo }, {}).empty());
    EXPECT_TRUE(made({ weekTodo }, all, QStringLiteral("week")).empty());
}

TEST(WeeklyFeedbackTodoProjectionTest, OrdersByCreationThenIdentifierText)
{
    const QDateTime same = utc(2025, 3, 4, 9);
    ActionTodo late = projectTodo(1, ActionTodoAddress::week(week), 1, utc(2025, 3, 6));
    ActionTodo b = projectTodo(2, ActionTodoAddress::week(week), 1, same);
    b.id = QUuid::fromString(QStringLiteral("BBBBBBBB-0000-0000-0000-000000000000"));
    ActionTodo a = projectTodo(3, ActionTodoAddress::week(week), 1, same);
    a.id = QUuid::fromString(QStringLiteral("AAAAAAAA-0000-0000-0000-000000000000"));
    const std::vector<ActionTodo> all { late, b, a };
    EXPECT_EQ(made(all, all), (std::vector<QUuid> { a.id, b.id, late.id }));
}

} // namespace
