#include "core/Calendar.h"

#include <QTimeZone>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <ctime>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

TEST(Calendar, UnknownZoneIsRejected)
{
    EXPECT_THROW(Calendar(QStringLiteral("Mars/Olympus")), std::invalid_argument);
}

// The system's calendar follows the system's zone from one call to the next, also when the
// zone changes while the program runs.
TEST(Calendar, CurrentFollowsTheSystemZone)
{
    const QByteArray saved = qgetenv("TZ");
    const QDateTime moment = utc(2025, 3, 4, 16, 30);
    struct Case {
        const char* zone;
        int hour;
    };
    for (const Case& c : { Case { "Asia/Shanghai", 0 }, Case { "Asia/Shanghai", 0 }, Case { "Europe/Berlin", 17 },
             Case { "Asia/Tokyo", 1 } }) {
        qputenv("TZ", c.zone);
        tzset();
        const Calendar current = Calendar::current();
        EXPECT_EQ(current.timeZoneId(), QString::fromLatin1(c.zone));
        EXPECT_EQ(current.fields(moment).hour, c.hour) << c.zone;
    }
    if (saved.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
    tzset();
}

TEST(Calendar, FieldsInZone)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const auto f = shanghai.fields(utc(2025, 3, 4, 16, 30)); // 00:30 on the 5th locally
    EXPECT_EQ(f.year, 2025);
    EXPECT_EQ(f.month, 3);
    EXPECT_EQ(f.day, 5);
    EXPECT_EQ(f.hour, 0);
    EXPECT_EQ(f.minute, 30);
    EXPECT_EQ(f.weekday, 4); // Wednesday
}

TEST(Calendar, SkippedTimeMovesToNextExistingAndRepeatedTakesFirst)
{
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    // 30 March 2025: 02:00 local jumps to 03:00 (01:00 UTC).
    EXPECT_EQ(berlin.date(2025, 3, 30, 2, 30), utc(2025, 3, 30, 1, 0));
    // 26 October 2025: 02:30 local happens twice; the first is still summer time (00:30 UTC).
    EXPECT_EQ(berlin.date(2025, 10, 26, 2, 30), utc(2025, 10, 26, 0, 30));
    EXPECT_FALSE(berlin.date(2025, 2, 29).has_value());
    EXPECT_FALSE(berlin.date(2025, 13, 1).has_value());
    EXPECT_TRUE(berlin.date(2024, 2, 29).has_value());
}

TEST(Calendar, AddingDaysKeepsWallClockAcrossChanges)
{
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    const QDateTime start = *berlin.date(2025, 3, 29, 9, 0);
    const QDateTime next = berlin.addingDays(1, start);
    EXPECT_EQ(start.secsTo(next), 23 * 3600);
    EXPECT_EQ(berlin.fields(next).hour, 9);
    const QDateTime autumn = *berlin.date(2025, 10, 25, 12, 0);
    EXPECT_EQ(autumn.secsTo(berlin.addingDays(1, autumn)), 25 * 3600);
}

TEST(Calendar, StartOfDayAndWeek)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const QDateTime moment = utc(2025, 3, 5, 6, 0); // Wednesday 14:00
    EXPECT_EQ(shanghai.startOfDay(moment), utc(2025, 3, 4, 16, 0));
    EXPECT_EQ(shanghai.startOfWeek(moment), utc(2025, 3, 2, 16, 0)); // Monday 3 March
    // Sunday belongs to the week that began the Monday before.
    EXPECT_EQ(shanghai.startOfWeek(utc(2025, 3, 9, 6, 0)), utc(2025, 3, 2, 16, 0));
}

TEST(Calendar, WeekOfYearMondayFirstFourDays)
{
    const Calendar utcCalendar(QStringLiteral("UTC"));
    // 1 January 2021 is a Friday: it belongs to week 53 of 2020.
    EXPECT_EQ(utcCalendar.weekOfYear(utc(2021, 1, 1, 12, 0)), 53);
    EXPECT_EQ(utcCalendar.yearForWeekOfYear(utc(2021, 1, 1, 12, 0)), 2020);
    // 29 December 2025 is a Monday: week 1 of 2026.
    EXPECT_EQ(utcCalendar.weekOfYear(utc(2025, 12, 29, 12, 0)), 1);
    EXPECT_EQ(utcCalendar.yearForWeekOfYear(utc(2025, 12, 29, 12, 0)), 2026);
}

TEST(Calendar, TodayYesterdayAndFormatting)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const QDateTime now = utc(2025, 3, 5, 2, 0);
    EXPECT_TRUE(shanghai.isToday(utc(2025, 3, 4, 17, 0), now));
    EXPECT_TRUE(shanghai.isYesterday(utc(2025, 3, 4, 15, 0), now));
    EXPECT_FALSE(shanghai.isYesterday(utc(2025, 3, 2, 15, 0), now));
    EXPECT_EQ(shanghai.format(now, QStringLiteral("M月d日 HH:mm")), QStringLiteral("3月5日 10:00"));
}

} // namespace
