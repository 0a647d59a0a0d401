#include "core/TodayZedeRiviViewState.h"
#include "core/insights/InsightTime.h"
#include "core/insights/InsightFixtures.h"

#include <gtest/gtest.h>

using namespace InsightFixtures;

// Ranges: Monday weeks by calendar midnights, steps never past today, titles and keys.

TEST(InsightRange, WeeksRunFromMondayToTheNextMondayMidnight)
{
    const auto sunday = week(at(2026, 3, 8, 15), today(10));
    EXPECT_EQ(sunday.startDate, at(2026, 3, 2));
    EXPECT_EQ(sunday.endDate, at(2026, 3, 9));
    EXPECT_EQ(week(at(2026, 3, 2, 9), today(10)).startDate, at(2026, 3, 2));
    // Across a clock change the week still ends seven midnights later.
    const Calendar ny(QStringLiteral("America/New_York"));
    const auto spring = InsightRangeSelection::make(InsightRange::week, *ny.date(2025, 3, 5), *ny.date(2025, 4, 1), ny);
    EXPECT_EQ(spring.endDate, *ny.date(2025, 3, 10));
    EXPECT_EQ(spring.startDate.secsTo(spring.endDate), 7 * 86'400 - 3600);
}

TEST(InsightRange, AnAnchorAfterTodayBecomesToday)
{
    EXPECT_EQ(day(at(2026, 3, 9), today(10)).anchorDate, at(2026, 3, 5));
    EXPECT_EQ(week(at(2026, 4, 9), today(10)).startDate, at(2026, 3, 2));
}

TEST(InsightRange, StepsForwardStopAtToday)
{
    const QDateTime now = at(2026, 3, 4, 10); // a Wednesday
    struct Case {
        InsightRangeSelection selection;
        bool forward;
    } cases[] = {
        { day(now, now), false },
        { day(at(2026, 3, 3), now), true },
        { week(now, now), false },
        { week(at(2026, 2, 27), now), false }, // last Friday: a week on is after today
        { week(at(2026, 2, 23), now), true }, // last Monday
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.selection.canMoveForward(), c.forward) << c.selection.anchorDate.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(day(at(2026, 3, 2), now).moved(3).anchorDate, at(2026, 3, 4));
    EXPECT_EQ(day(now, now).moved(-1).anchorDate, at(2026, 3, 3));
}

TEST(InsightRange, SwitchingKindKeepsTheAnchorDay)
{
    const auto thursday = day(at(2026, 2, 26, 14), today(10));
    const auto asWeek = thursday.changingKind(InsightRange::week);
    EXPECT_EQ(asWeek.startDate, at(2026, 2, 23));
    EXPECT_EQ(asWeek.changingKind(InsightRange::day).startDate, at(2026, 2, 26));
}

TEST(InsightRange, TitlesKeysAndIncludedDays)
{
    EXPECT_EQ(week(at(2025, 1, 2), at(2025, 3, 1)).title(), QStringLiteral("12月30日 - 1月5日"));
    EXPECT_EQ(day(today(9), today(10)).title(), QStringLiteral("3月5日 · 周四"));
    EXPECT_EQ(InsightRangeSelection::dateKey(at(2025, 3, 5, 23), calendar()), QStringLiteral("2025-03-05"));
    EXPECT_EQ(day(today(9), today(10)).includedDayCount(), 1);
    EXPECT_EQ(week(at(2026, 3, 4), at(2026, 3, 4, 10)).includedDayCount(), 3);
    EXPECT_EQ(week(at(2026, 2, 24), today(10)).includedDayCount(), 7);
}

TEST(InsightRange, DaySnapshotTakesTheFlowsMomentAndKeepsEveryBlock)
{
    TodayZedeRiviViewState flow;
    flow.date = at(2026, 3, 4);
    flow.now = at(2026, 3, 4, 18);
    flow.blocks = { block(1, at(2026, 3, 3, 9), at(2026, 3, 3, 10)) };
    const auto snapshot = InsightRangeSnapshot::day(flow, {}, std::nullopt, calendar());
    EXPECT_EQ(snapshot.selection.now, flow.now);
    EXPECT_EQ(snapshot.blocks.size(), 1u);
}

// Measuring and writing time.

TEST(InsightTime, UnionOfClippedIntervals)
{
    const auto s = day(today(0), today(23));
    struct Case {
        std::vector<TimeBlock> blocks;
        double seconds;
    } cases[] = {
        { { block(1, today(9), today(10)), block(2, today(9, 30), today(11)) }, 7200 },
        { { block(1, today(9), today(10)), block(2, today(10), today(11)) }, 7200 },
        { { block(1, today(9), today(10)), block(2, today(10, 1), today(11)) }, 7140 },
        { { block(1, at(2026, 3, 4, 23), today(1)) }, 3600 },
        { { block(1, today(22), std::nullopt) }, 3600 }, // open: up to now
        { { block(1, today(9), today(9)) }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(InsightTime::duration(c.blocks, today(23), s.startDate, s.endDate), c.seconds);
}

TEST(InsightTime, DurationTexts)
{
    const std::pair<double, const char*> cases[] = { { -5, "1m" }, { 0, "1m" }, { 0.4, "1m" }, { 59, "1m" },
        { 60, "1m" }, { 3599, "59m" }, { 3600, "1h" }, { 3660, "1h 1m" }, { 5400, "1h 30m" }, { 7200, "2h" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(InsightTime::durationText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(InsightTime, ManualFocusCountsItsUnpausedShareOfTheClippedPart)
{
    FocusSession session = manualSession(7, today(9), today(10), 900);
    const auto whole = day(today(0), today(23));
    EXPECT_DOUBLE_EQ(InsightTime::focusDuration(FocusTimelineSession::manual(session), today(23), whole), 2700);
    session.startedAt = at(2026, 3, 4, 23, 30);
    session.endedAt = today(0, 30);
    EXPECT_DOUBLE_EQ(InsightTime::focusDuration(FocusTimelineSession::manual(session), today(23), whole), 1350);
    const InferredFocusSession inferred { id(8), at(2026, 3, 4, 23), today(1), std::nullopt };
    EXPECT_DOUBLE_EQ(InsightTime::focusDuration(FocusTimelineSession::inferred(inferred), today(23), whole), 3600);
}

TEST(InsightTime, RangeTexts)
{
    const std::vector<TimeBlock> one { block(1, today(9), today(10, 30)) };
    EXPECT_EQ(InsightTime::rangeText({}, today(12), day(today(0), today(12)), calendar()), QStringLiteral("无来源"));
    EXPECT_EQ(InsightTime::rangeText(one, today(12), day(today(0), today(12)), calendar()), QStringLiteral("09:00 - 10:30"));
    EXPECT_EQ(InsightTime::rangeText(one, today(12), week(today(0), today(12)), calendar()),
        QStringLiteral("3/5 09:00 - 3/5 10:30"));
}
