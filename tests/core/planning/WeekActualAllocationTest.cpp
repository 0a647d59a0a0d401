#include "core/planning/WeekActualAllocation.h"

#include "PlanningTestSupport.h"
#include "core/planning/WeekPlanCalendar.h"

using namespace planning_test;

namespace {

const Calendar berlin(QStringLiteral("Europe/Berlin"));

// The week of Monday 3 March 2025; `now` long after it unless a test says otherwise.
const DateInterval week = *WeekPlanCalendar::interval(QStringLiteral("2025-03-03"), berlin);
const QDateTime later = utc(2025, 6, 1);

QDateTime at(int day, int hour, int minute = 0)
{
    return local(berlin, 2025, 3, day, hour, minute);
}

Theme project(int n)
{
    return { id(500 + n), QStringLiteral("P%1").arg(n), ThemeColorToken::focus, false };
}

TimeBlock block(int n, QDateTime start, std::optional<QDateTime> end, std::optional<Theme> theme = std::nullopt,
    TimeBlockState state = TimeBlockState::confirmed)
{
    TimeBlock b;
    b.id = id(n);
    b.startAt = std::move(start);
    b.endAt = std::move(end);
    b.theme = std::move(theme);
    b.state = state;
    return b;
}

TimeBlock shared(int n, QDateTime start, QDateTime end, const Theme& primary, const Theme& secondary, double fraction)
{
    TimeBlock b = block(n, std::move(start), std::move(end), primary);
    b.secondaryProjectAllocation = TimeBlockProjectAllocation { secondary, fraction };
    return b;
}

struct Expected {
    std::vector<std::pair<int, double>> projects; // project number, seconds, in order
    double unassigned;
    double overlap;
};

void expectAllocation(const WeekActualAllocation& a, const Expected& e)
{
    ASSERT_EQ(a.projects.size(), e.projects.size());
    for (size_t i = 0; i < e.projects.size(); ++i) {
        EXPECT_EQ(a.projects[i].projectID, project(e.projects[i].first).id) << i;
        EXPECT_NEAR(a.projects[i].duration, e.projects[i].second, 1e-6) << i;
    }
    EXPECT_NEAR(a.unassignedDuration, e.unassigned, 1e-6);
    EXPECT_NEAR(a.overlappingDuration, e.overlap, 1e-6);
}

struct Case {
    const char* name;
    std::vector<TimeBlock> blocks;
    QDateTime now;
    Expected expected;
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class WeekActualAllocationCases : public ::testing::TestWithParam<Case> { };

TEST_P(WeekActualAllocationCases, DividesTheWeek)
{
    const Case& c = GetParam();
    expectAllocation(WeekActualAllocation::make(c.blocks, week, c.now, berlin), c.expected);
    // Apart from floating point, the order of the blocks does not matter.
    std::vector<TimeBlock> reversed(c.blocks.rbegin(), c.blocks.rend());
    expectAllocation(WeekActualAllocation::make(reversed, week, c.now, berlin), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WeekActualAllocationCases,
    ::testing::Values(Case { "no_blocks", {}, later, { {}, 0, 0 } },
        Case { "future_week", { block(1, at(4, 10), at(4, 11), project(1)) }, utc(2025, 3, 1), { {}, 0, 0 } },
        Case { "project_and_unassigned_overlap",
            { block(1, at(4, 10), at(4, 11), project(1)), block(2, at(4, 10, 30), at(4, 11, 30)) }, later,
            { { { 1, 3600 } }, 1800, 1800 } },
        Case { "two_projects_same_hour",
            { block(1, at(4, 10), at(4, 11), project(2)), block(2, at(4, 10), at(4, 11), project(1)) }, later,
            { { { 1, 1800 }, { 2, 1800 } }, 0, 3600 } },
        Case { "shared_block_over_another_project",
            { shared(1, at(4, 10), at(4, 11), project(1), project(2), 0.3), block(2, at(4, 10), at(4, 11), project(3)) },
            later, { { { 3, 1800 }, { 1, 1260 }, { 2, 540 } }, 0, 3600 } },
        Case { "same_project_twice_on_one_block", { shared(1, at(4, 10), at(4, 11), project(1), project(1), 0.4) },
            later, { { { 1, 3600 } }, 0, 0 } },
        Case { "cut_to_the_week",
            { block(1, local(berlin, 2025, 3, 2, 23), at(3, 1), project(1)),
                block(2, at(9, 23), local(berlin, 2025, 3, 10, 2), project(2)) },
            later, { { { 1, 3600 }, { 2, 3600 } }, 0, 0 } }, // equal times by identifier text
        Case { "gaps_count_nowhere", { block(1, at(4, 9), at(4, 10)), block(2, at(4, 12), at(4, 13)) }, later,
            { {}, 7200, 0 } },
        Case { "ended_block_cut_at_now", { block(1, at(5, 9), at(5, 12), project(1)) }, at(5, 10, 30),
            { { { 1, 5400 } }, 0, 0 } },
        Case { "skipped_counts_nothing",
            { block(1, at(4, 10), at(4, 11), project(1)),
                block(2, at(4, 10), at(4, 12), project(2), TimeBlockState::skipped) },
            later, { { { 1, 3600 } }, 0, 0 } },
        Case { "idle_blocks_count", { block(1, at(4, 10), at(4, 11), std::nullopt, TimeBlockState::idle) }, later,
            { {}, 3600, 0 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WeekActualAllocation, OnlyTodaysLatestRecordingBlockCountsOpen)
{
    const QDateTime now = at(5, 10, 30);
    const std::vector<TimeBlock> blocks {
        block(1, at(5, 9), std::nullopt, project(1), TimeBlockState::recording),
        block(2, at(5, 9, 30), std::nullopt, project(2), TimeBlockState::recording),
        block(3, at(4, 23), std::nullopt, project(3), TimeBlockState::recording), // began before midnight
        block(4, at(5, 8), std::nullopt, project(4), TimeBlockState::needsConfirmation), // open, not recording
    };
    expectAllocation(WeekActualAllocation::make(blocks, week, now, berlin), { { { 2, 3600 } }, 0, 0 });
    // A live block alone counts from its start to now.
    expectAllocation(WeekActualAllocation::make({ blocks[0] }, week, now, berlin), { { { 1, 5400 } }, 0, 0 });
}

TEST(WeekActualAllocation, WeekAcrossTheSpringClockChangeHas167Hours)
{
    const DateInterval short_ = *WeekPlanCalendar::interval(QStringLiteral("2025-03-24"), berlin);
    const TimeBlock whole = block(1, short_.start.addSecs(-3600), short_.end.addSecs(3600), project(1));
    expectAllocation(WeekActualAllocation::make({ whole }, short_, later, berlin), { { { 1, 167 * 3600 } }, 0, 0 });
}

TEST(WeekActualAllocation, WeekAcrossTheAutumnClockChangeHas169Hours)
{
    const DateInterval long_ = *WeekPlanCalendar::interval(QStringLiteral("2025-10-20"), berlin);
    // Project 1 the whole week, with an unassigned block over its last night: the overlap
    // is the unassigned block's length, which takes no time from the project.
    const std::vector<TimeBlock> blocks { block(1, long_.start, long_.end, project(1)),
        block(2, long_.end.addSecs(-7200), long_.end.addSecs(3600)) };
    expectAllocation(WeekActualAllocation::make(blocks, long_, utc(2026, 1, 1), berlin), { { { 1, 169 * 3600 } }, 0, 7200 });
}

TEST(WeekActualAllocation, UnionOfCoveredTimeIsShared)
{
    // Three pieces over one hour: project time and unassigned time add up to the covered hour.
    const std::vector<TimeBlock> blocks { block(1, at(4, 10), at(4, 11), project(1)),
        block(2, at(4, 10), at(4, 11)), block(3, at(4, 10, 30), at(4, 11), project(2)) };
    const auto a = WeekActualAllocation::make(blocks, week, later, berlin);
    double covered = a.unassignedDuration;
    for (const auto& item : a.projects)
        covered += item.duration;
    EXPECT_NEAR(covered, 3600, 1e-6);
    EXPECT_NEAR(a.unassignedDuration, 0, 1e-6); // a piece without project never takes time away
    EXPECT_NEAR(a.overlappingDuration, 3600 + 1800, 1e-6);
}

} // namespace
