#include "core/planning/ProjectCatalogOrdering.h"
#include "core/planning/ProjectDeletion.h"
#include "core/planning/ProjectDetailProjection.h"

#include "PlanningTestSupport.h"

#include <limits>

using namespace planning_test;

namespace {

const Calendar berlin(QStringLiteral("Europe/Berlin"));
const QUuid P = id(1), Q = id(2);

TEST(ProjectCatalogRecord, StoredFlagsAndColours)
{
    EXPECT_EQ(projectLifecycleStatus(1), ProjectLifecycleStatus::ended);
    EXPECT_EQ(projectLifecycleStatus(0), ProjectLifecycleStatus::ongoing);
    EXPECT_EQ(projectLifecycleStatus(std::nullopt), ProjectLifecycleStatus::ongoing);
    EXPECT_EQ(projectLifecycleStatus(2), ProjectLifecycleStatus::ongoing);
    EXPECT_EQ(archivedFlag(ProjectLifecycleStatus::ended), 1);
    EXPECT_EQ(archivedFlag(ProjectLifecycleStatus::ongoing), 0);
    EXPECT_EQ(ProjectCatalogRecord::storedColorToken("plum"), ThemeColorToken::plum);
    EXPECT_EQ(ProjectCatalogRecord::storedColorToken("teal"), ThemeColorToken::unconfirmed);
    EXPECT_EQ(ProjectCatalogRecord::storedColorToken("Plum"), ThemeColorToken::unconfirmed);
}

TEST(ProjectCatalogOrdering, SortIndexThenNameIgnoringCase)
{
    auto entry = [](int n, const char* name, std::optional<std::int64_t> index) {
        return ProjectCatalogOrdering::Entry { { id(n), QString::fromUtf8(name), ThemeColorToken::focus,
                                                   ProjectLifecycleStatus::ongoing, std::nullopt },
            index };
    };
    const auto sorted = ProjectCatalogOrdering::sorted({ entry(1, "zeta", std::nullopt), entry(2, "beta", 2),
                                                           entry(3, "Alpha", 2), entry(4, "alpha", 2), entry(5, "Omega", 1),
                                                           entry(6, "apple", std::nullopt),
                                                           entry(7, "mango", std::numeric_limits<std::int64_t>::max()) },
        QStringLiteral("en_US"));
    // Equal index and names equal but for case keep the order they were read in; a missing
    // index is the largest one, so a project storing that index sorts among them by name.
    EXPECT_EQ(ids(sorted), (std::vector { id(5), id(3), id(4), id(2), id(6), id(7), id(1) }));
}

ProjectDetailProjection::BlockRow row(int n, QDateTime start, QDateTime end, std::optional<QUuid> project,
    std::optional<QUuid> secondary = std::nullopt, std::optional<double> fraction = std::nullopt)
{
    return { id(100 + n), project, std::move(start), std::move(end), QStringLiteral("块%1").arg(n), secondary, fraction };
}

TEST(ProjectDetailShare, PrimarySecondaryAndSameProject)
{
    const QDateTime t = utc(2025, 3, 5, 9);
    struct Case {
        ProjectDetailProjection::BlockRow block;
        std::optional<double> share;
    };
    const Case cases[] = {
        { row(1, t, t, P), 1.0 },
        { row(1, t, t, P, Q), 1.0 }, // a secondary project without a fraction
        { row(1, t, t, P, Q, 0.3), 0.7 },
        { row(1, t, t, P, Q, 0.995), 0.01 },
        { row(1, t, t, P, P, 0.3), 1.0 }, // both projects the same: whole
        { row(1, t, t, Q, P, 0.005), 0.01 },
        { row(1, t, t, Q, P, 0.4), 0.4 },
        { row(1, t, t, Q, P), std::nullopt },
        { row(1, t, t, Q), std::nullopt },
        { row(1, t, t, std::nullopt), std::nullopt },
    };
    for (const Case& c : cases) {
        const auto got = ProjectDetailProjection::share(c.block, P);
        ASSERT_EQ(got.has_value(), c.share.has_value());
        if (got) {
            EXPECT_NEAR(*got, *c.share, 1e-12);
        }
    }
}

TEST(ProjectDetailProjection, EmptyProjectHasSixZeroMondays)
{
    const QDateTime now = local(berlin, 2025, 4, 2, 10); // Wednesday of the week of 31 March
    const auto snapshot = ProjectDetailProjection::make(P, {}, now, berlin, std::nullopt);
    EXPECT_EQ(snapshot.projectID, P);
    EXPECT_EQ(snapshot.totalDuration, 0);
    ASSERT_EQ(snapshot.weeklyActuals.size(), 6u);
    const int mondays[] = { 24, 3, 10, 17, 24, 31 };
    for (size_t i = 0; i < 6; ++i) {
        const int month = i == 0 ? 2 : 3;
        EXPECT_EQ(snapshot.weeklyActuals[i].weekStart, local(berlin, 2025, month, mondays[i])) << i;
        EXPECT_EQ(snapshot.weeklyActuals[i].duration, 0);
    }
    EXPECT_TRUE(snapshot.recentBlocks.empty());
    EXPECT_TRUE(snapshot.currentWeekBlocks.empty());
    EXPECT_FALSE(snapshot.weeklyContext);
}

TEST(ProjectDetailProjection, BlocksAcrossWeeksAndNow)
{
    // The current week begins Monday 10 March; now is Monday 10:00.
    const QDateTime now = local(berlin, 2025, 3, 10, 10);
    const std::vector<ProjectDetailProjection::BlockRow> blocks {
        row(1, local(berlin, 2025, 3, 9, 23), local(berlin, 2025, 3, 10, 1), P), // Sunday 23:00 to Monday 01:00
        row(2, local(berlin, 2025, 3, 10, 9), local(berlin, 2025, 3, 10, 11), P, Q, 0.5), // still running at now
        row(3, local(berlin, 2025, 3, 10, 11), local(berlin, 2025, 3, 10, 12), P), // starts after now
        row(4, local(berlin, 2025, 3, 3, 8), local(berlin, 2025, 3, 3, 9), Q, P, 0.25),
    };
    const auto s = ProjectDetailProjection::make(P, blocks, now, berlin, std::nullopt);
    ASSERT_EQ(s.weeklyActuals.size(), 6u);
    EXPECT_NEAR(s.weeklyActuals[4].duration, 3600 + 900, 1e-6); // week of 3 March
    EXPECT_NEAR(s.weeklyActuals[5].duration, 3600 + 1800, 1e-6); // this week, up to now
    EXPECT_NEAR(s.totalDuration, 7200 + 1800 + 900, 1e-6);

    ASSERT_EQ(s.currentWeekBlocks.size(), 2u);
    EXPECT_EQ(s.currentWeekBlocks[0],
        (ProjectRecentTimeBlock { id(101), local(berlin, 2025, 3, 10), local(berlin, 2025, 3, 10, 1), "块1", 1.0 }));
    EXPECT_EQ(s.currentWeekBlocks[1].endAt, now);
    EXPECT_EQ(s.currentWeekBlocks[1].allocationFraction, 0.5);

    ASSERT_EQ(s.recentBlocks.size(), 3u);
    EXPECT_EQ(s.recentBlocks[0].id, id(102));
    EXPECT_EQ(s.recentBlocks[0].endAt, now);
    EXPECT_EQ(s.recentBlocks[1].startAt, local(berlin, 2025, 3, 9, 23)); // uncut to the week
    EXPECT_EQ(s.recentBlocks[2].id, id(104));
}

TEST(ProjectDetailProjection, RecentBlocksNewestFirstTiesByIdentifier)
{
    const QDateTime now = utc(2025, 3, 20);
    std::vector<ProjectDetailProjection::BlockRow> blocks;
    for (int n : { 1, 2, 3, 4 })
        blocks.push_back(row(n, utc(2025, 3, 10 + n, 9), utc(2025, 3, 10 + n, 10), P));
    blocks.push_back(row(9, utc(2025, 3, 14, 9), utc(2025, 3, 14, 10), P)); // same start as block 4
    const auto s = ProjectDetailProjection::make(P, blocks, now, berlin, std::nullopt);
    EXPECT_EQ(ids(s.recentBlocks), (std::vector { id(104), id(109), id(103) }));
}

TEST(ProjectDetailProjection, WeeklyContextComesBackNormalized)
{
    ProjectWeeklyContext stored { QStringLiteral("2025-03-10"), P, QStringLiteral(" 目标 "),
        WeeklyTimeReferenceKind::desired, std::nullopt, -1, true, utc(2025, 3, 10) };
    const auto s = ProjectDetailProjection::make(P, {}, utc(2025, 3, 12), berlin, stored);
    EXPECT_EQ(s.weeklyContext, stored.normalized());
}

Theme theme(const QUuid& id)
{
    return { id, QStringLiteral("项目"), ThemeColorToken::focus, false };
}

TEST(ProjectDeletion, BlocksMoveToTheirOtherProject)
{
    const QUuid other = id(3);
    auto block = [&](std::optional<QUuid> primary, std::optional<QUuid> secondary) {
        TimeBlock b;
        b.id = id(50);
        if (primary)
            b.theme = theme(*primary);
        if (secondary)
            b.secondaryProjectAllocation = TimeBlockProjectAllocation { theme(*secondary), 0.3 };
        return b;
    };
    struct Case {
        const char* name;
        TimeBlock input;
        bool changed;
        std::optional<QUuid> primary;
    };
    const Case cases[] = {
        { "primary with secondary", block(P, other), true, other },
        { "primary alone", block(P, std::nullopt), true, std::nullopt },
        { "both the deleted project", block(P, P), true, std::nullopt },
        { "secondary only", block(other, P), true, other },
        { "secondary of a block without project", block(std::nullopt, P), true, std::nullopt },
        { "both another project", block(other, other), false, other },
        { "unrelated", block(other, Q), false, other },
    };
    for (const Case& c : cases) {
        const auto after = ProjectDeletion::blockAfterDeleting(c.input, P);
        ASSERT_EQ(after.has_value(), c.changed) << c.name;
        if (!after)
            continue;
        EXPECT_EQ(after->theme ? std::optional(after->theme->id) : std::nullopt, c.primary) << c.name;
        EXPECT_FALSE(after->secondaryProjectAllocation) << c.name;
    }
}

} // namespace
