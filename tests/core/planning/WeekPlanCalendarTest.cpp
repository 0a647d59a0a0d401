#include "core/planning/WeekPlanCalendar.h"

#include "PlanningTestSupport.h"

#include <limits>

using namespace planning_test;

namespace {

const Calendar berlin(QStringLiteral("Europe/Berlin"));
const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

TEST(WeekPlanCalendar, IntervalsAreSevenCalendarDays)
{
    struct Case {
        const char* key;
        int endMonth, endDay;
        double hours;
    };
    const Case cases[] = {
        { "2025-03-03", 3, 10, 168 },
        { "2025-03-24", 3, 31, 167 }, // clocks go forward on 30 March
        { "2025-10-20", 10, 27, 169 }, // and back on 26 October
        { "2025-03-05", 3, 12, 168 }, // not a Monday: still accepted
    };
    for (const Case& c : cases) {
        const auto interval = WeekPlanCalendar::interval(QString::fromLatin1(c.key), berlin);
        ASSERT_TRUE(interval) << c.key;
        EXPECT_EQ(berlin.fields(interval->start).hour, 0) << c.key;
        EXPECT_EQ(interval->end, local(berlin, 2025, c.endMonth, c.endDay)) << c.key;
        EXPECT_EQ(interval->durationSeconds(), c.hours * 3600) << c.key;
    }
    // Shanghai keeps no daylight saving: every week is 168 hours.
    EXPECT_EQ(WeekPlanCalendar::interval(QStringLiteral("2025-03-24"), shanghai)->durationSeconds(), 168 * 3600);
}

TEST(WeekPlanCalendar, ReadsThreeIntegersBetweenHyphens)
{
    const QDateTime start = local(berlin, 2025, 3, 3);
    for (const char* key : { "2025-03-03", "2025-3-3", "2025--03-03", "-2025-03-03-", "x-2025-03-03", "+2025-03-+3" })
        EXPECT_EQ(WeekPlanCalendar::startDate(QString::fromLatin1(key), berlin), start) << key;
    for (const char* key : { "2025-03", "2025-03-03-01", "2025/03/03", " 2025-03-03", "2025-03-03 ", "",
             "2025-13-01", "2025-02-30", "99999999999999999999-01-01" }) {
        const QString text = QString::fromLatin1(key);
        EXPECT_EQ(WeekPlanCalendar::startDate(text, berlin), std::nullopt) << key;
        EXPECT_EQ(WeekPlanCalendar::interval(text, berlin), std::nullopt) << key;
        EXPECT_EQ(WeekPlanCalendar::shifting(text, 1, berlin), std::nullopt) << key;
    }
}

TEST(WeekPlanCalendar, ShiftingLandsOnMondayKeys)
{
    struct Case {
        const char* key;
        int weeks;
        const char* shifted;
    };
    const Case cases[] = {
        { "2025-12-29", 1, "2026-01-05" },
        { "2025-03-03", -1, "2025-02-24" },
        { "2025-01-06", -2, "2024-12-23" },
        { "2025-03-05", 0, "2025-03-03" },
        { "2025-03-24", 1, "2025-03-31" }, // across the spring clock change
        { "2025-10-27", -1, "2025-10-20" }, // and the autumn one
        { "2020-12-28", 1, "2021-01-04" }, // out of a week 53
        { "2024-02-26", 1, "2024-03-04" }, // over a leap day
    };
    for (const Case& c : cases) {
        for (const Calendar* calendar : { &berlin, &shanghai })
            EXPECT_EQ(WeekPlanCalendar::shifting(QString::fromLatin1(c.key), c.weeks, *calendar), QString::fromLatin1(c.shifted))
                << c.key << " " << c.weeks;
    }
}

TEST(WeekPlanCalendar, StepsTheCalendarCannotTakeGiveNone)
{
    // Far more weeks than a calendar day count can hold: none, not an error.
    const int weeks[] = { std::numeric_limits<int>::max(), std::numeric_limits<int>::min() };
    for (const int n : weeks)
        EXPECT_EQ(WeekPlanCalendar::shifting(QStringLiteral("2025-03-03"), n, berlin), std::nullopt) << n;
    EXPECT_EQ(WeekPlanCalendar::shifting(QStringLiteral("2025-03-03"), 52, berlin), QStringLiteral("2026-03-02"));
}

} // namespace
