#include "core/planning/ActionFeedbackCalendar.h"

#include "PlanningTestSupport.h"

using namespace planning_test;

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
const Calendar berlin(QStringLiteral("Europe/Berlin"));

TEST(ActionFeedbackCalendarDayKey, CoversTheLocalDayMidnightToMidnight)
{
    const QDateTime first = local(shanghai, 2025, 3, 5);
    EXPECT_EQ(ActionFeedbackCalendar::dayKey(first, shanghai), "2025-03-05");
    EXPECT_EQ(ActionFeedbackCalendar::dayKey(first.addSecs(86400).addMSecs(-1), shanghai), "2025-03-05");
    EXPECT_EQ(ActionFeedbackCalendar::dayKey(first.addSecs(86400), shanghai), "2025-03-06");
}

TEST(ActionFeedbackCalendarDayKey, DependsOnTheCalendarsZone)
{
    // 20:00 UTC on Sunday 9 March is Monday 04:00 in Shanghai and Sunday 21:00 in Berlin.
    const QDateTime moment = utc(2025, 3, 9, 20, 0);
    EXPECT_EQ(ActionFeedbackCalendar::dayKey(moment, shanghai), "2025-03-10");
    EXPECT_EQ(ActionFeedbackCalendar::dayKey(moment, berlin), "2025-03-09");
    // Monday in Shanghai, still Sunday in Berlin: different weeks as well.
    EXPECT_EQ(ActionFeedbackCalendar::weekKey(moment, shanghai), "2025-03-10");
    EXPECT_EQ(ActionFeedbackCalendar::weekKey(moment, berlin), "2025-03-03");
}

struct WeekCase {
    int year, month, day, hour;
    const char* weekKey;
};

void PrintTo(const WeekCase& c, std::ostream* os)
{
    *os << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << "h -> " << c.weekKey;
}

class ActionFeedbackCalendarWeekKey : public ::testing::TestWithParam<WeekCase> { };

TEST_P(ActionFeedbackCalendarWeekKey, IsTheMondayOnOrBeforeTheDay)
{
    const WeekCase c = GetParam();
    for (const Calendar* calendar : { &shanghai, &berlin }) {
        const QDateTime moment = local(*calendar, c.year, c.month, c.day, c.hour);
        EXPECT_EQ(ActionFeedbackCalendar::weekKey(moment, *calendar), c.weekKey) << calendar->timeZoneId().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(AroundNewYearAndClockChanges, ActionFeedbackCalendarWeekKey,
    ::testing::Values(WeekCase { 2025, 3, 3, 0, "2025-03-03" }, // a Monday is its own week key
        WeekCase { 2025, 3, 9, 23, "2025-03-03" }, // Sunday belongs to the week begun six days earlier
        WeekCase { 2023, 1, 1, 12, "2022-12-26" }, WeekCase { 2026, 1, 1, 12, "2025-12-29" },
        WeekCase { 2027, 1, 3, 12, "2026-12-28" }, WeekCase { 2024, 12, 30, 0, "2024-12-30" },
        WeekCase { 2021, 1, 3, 23, "2020-12-28" }, // the week 53 of 2020
        WeekCase { 2025, 3, 30, 3, "2025-03-24" }, // Berlin springs forward this Sunday
        WeekCase { 2025, 3, 31, 0, "2025-03-31" }, WeekCase { 2025, 10, 26, 2, "2025-10-20" }, // falls back
        WeekCase { 2025, 10, 27, 0, "2025-10-27" }, WeekCase { 2024, 2, 29, 9, "2024-02-26" }));

TEST(ActionFeedbackCalendarSkippedMidnight, MondayKeepsItsOwnKeys)
{
    // Tehran moved its clocks from 00:00 to 01:00 on Monday 22 March 2021.
    const Calendar tehran(QStringLiteral("Asia/Tehran"));
    const QDateTime start = tehran.startOfDay(local(tehran, 2021, 3, 22, 12));
    EXPECT_EQ(tehran.fields(start).hour, 1);
    EXPECT_EQ(ActionFeedbackCalendar::dayKey(start, tehran), "2021-03-22");
    EXPECT_EQ(ActionFeedbackCalendar::weekKey(start, tehran), "2021-03-22");
    EXPECT_EQ(ActionFeedbackCalendar::weekKey(local(tehran, 2021, 3, 28, 23), tehran), "2021-03-22");
    EXPECT_EQ(ActionFeedbackCalendar::weekKey(start.addSecs(-1), tehran), "2021-03-15");
}

TEST(ActionFeedbackCalendarKeyShape, ChecksTheShapeOnly)
{
    struct Case {
        QString key;
        bool wellFormed;
    };
    const Case cases[] = {
        { QStringLiteral("2025-01-05"), true },
        { QStringLiteral("2025-02-31"), true },
        { QStringLiteral("2025-13-45"), true },
        { QStringLiteral("2025-1-5"), false },
        { QStringLiteral("2025-01-05 "), false },
        { QStringLiteral("2025-01-05\n"), false },
        { QStringLiteral("a2025-01-05"), false },
        { QStringLiteral("2025/01/05"), false },
        { QStringLiteral("2025-01-0x"), false },
        { QStringLiteral(""), false },
        { QStringLiteral("02025-01-05"), false },
        { QString::fromUtf16(u"٢٠٢٥-٠١-٠٥"), false }, // digits, but not ASCII ones
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionFeedbackCalendar::isWellFormedKey(c.key), c.wellFormed) << c.key.toStdString();
}

} // namespace
