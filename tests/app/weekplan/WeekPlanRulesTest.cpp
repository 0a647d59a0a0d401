#include "app/weekplan/WeekPlanRules.h"

#include <gtest/gtest.h>

namespace {

QUuid id(int n) { return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }
const QDateTime t0(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);

ProjectWeeklyContext context(int project, std::int64_t order, bool card = true)
{
    ProjectWeeklyContext c;
    c.localWeekStartKey = QStringLiteral("2026-03-02");
    c.projectID = id(project);
    c.goalText = card ? std::optional<QString>(QStringLiteral("goal")) : std::nullopt;
    c.order = order;
    c.isInDirection = true;
    c.updatedAt = t0;
    return c;
}

std::vector<int> projects(const std::vector<ProjectWeeklyContext>& contexts)
{
    std::vector<int> result;
    for (const auto& c : contexts)
        result.push_back(c.projectID.toString(QUuid::WithoutBraces).right(2).toInt());
    return result;
}

TEST(WeekPlanRulesTest, CardsAreGoalsInTheDirectionsInStableOrder)
{
    auto out = context(4, 0);
    out.isInDirection = false;
    auto emptyGoal = context(5, 1);
    emptyGoal.goalText = QString();
    const std::vector<ProjectWeeklyContext> week { context(1, 2), context(2, 1), context(3, 1, false), out, emptyGoal };
    EXPECT_EQ(projects(WeekPlanRules::directionContexts(week)), (std::vector<int> { 2, 5, 1 }));

    // A project with a goal (even out of the directions, even empty) is not offered again.
    std::vector<Direction> directions;
    for (int n : { 1, 3, 4, 5, 6 })
        directions.push_back(Direction { id(n), QStringLiteral("p"), ThemeColorToken::focus, DirectionKind::invest });
    directions.push_back(Direction { id(7), QStringLiteral("pending") });
    std::vector<int> offered;
    for (const auto& d : WeekPlanRules::goalAvailableProjects(week, directions))
        offered.push_back(d.id.toString(QUuid::WithoutBraces).right(2).toInt());
    EXPECT_EQ(offered, (std::vector<int> { 3, 6 }));
    EXPECT_FALSE(WeekPlanRules::project(directions, id(7)));
}

TEST(WeekPlanRulesTest, ReorderPlacesTheCardAndRenumbersEveryContext)
{
    const std::vector<ProjectWeeklyContext> week { context(1, 0), context(2, 1), context(9, 2, false), context(3, 3) };
    const struct {
        int moved;
        std::optional<int> before;
        std::vector<int> expected;
    } cases[] = {
        { 2, 1, { 2, 1, 3, 9 } },
        { 1, 1, { 2, 3, 1, 9 } },
        { 1, std::nullopt, { 2, 3, 1, 9 } },
        { 3, 9, { 1, 2, 3, 9 } },
    };
    for (const auto& c : cases) {
        const auto moved = WeekPlanRules::reordered(
            week, id(c.moved), c.before ? std::optional<QUuid>(id(*c.before)) : std::nullopt, t0.addSecs(60));
        ASSERT_TRUE(moved);
        EXPECT_EQ(projects(*moved), c.expected) << c.moved;
        for (std::size_t i = 0; i < moved->size(); ++i) {
            EXPECT_EQ((*moved)[i].order, static_cast<std::int64_t>(i));
            EXPECT_EQ((*moved)[i].updatedAt, t0.addSecs(60));
        }
    }
    EXPECT_FALSE(WeekPlanRules::reordered(week, id(9), std::nullopt, t0));
}

TEST(WeekPlanRulesTest, ANewGoalGoesLastAndAnExistingOneAfterTheLastCard)
{
    const std::vector<ProjectWeeklyContext> week { context(1, 4), context(2, 7, false) };
    const auto fresh = WeekPlanRules::createdGoal(week, QStringLiteral("2026-03-02"), QStringLiteral(" new "), id(3),
        WeeklyTimeReferenceKind::desired, 90, t0);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->order, 8);
    EXPECT_EQ(fresh->goalText, QStringLiteral("new"));
    const auto again = WeekPlanRules::createdGoal(
        week, QStringLiteral("2026-03-02"), QStringLiteral("again"), id(2), std::nullopt, 90, t0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->order, 5);
    EXPECT_FALSE(again->durationMinutes);
    EXPECT_FALSE(WeekPlanRules::createdGoal(week, QStringLiteral("2026-03-02"), QStringLiteral(" \n"), id(3),
        std::nullopt, std::nullopt, t0));
}

} // namespace
