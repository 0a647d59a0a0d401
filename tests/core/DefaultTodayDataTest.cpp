#include "core/DefaultTodayData.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

const Calendar& berlin()
{
    static const Calendar calendar(QStringLiteral("Europe/Berlin"));
    return calendar;
}

const Calendar& newYork()
{
    static const Calendar calendar(QStringLiteral("America/New_York"));
    return calendar;
}

QDateTime local(const Calendar& calendar, int y, int mo, int d, int h, int mi, int s = 0)
{
    return *calendar.date(y, mo, d, h, mi, s);
}

TEST(DefaultTodayData, DateTitles)
{
    struct Case {
        const char* name;
        const Calendar& calendar;
        QDateTime moment;
        QDateTime now;
        const char* title;
    };
    const QDateTime shanghaiNow = local(shanghai(), 2025, 3, 5, 14, 0);
    const std::vector<Case> cases {
        { "today", shanghai(), shanghaiNow, shanghaiNow, "今天 · 3月5日 · 周三" },
        { "today, just after midnight", shanghai(), local(shanghai(), 2025, 3, 5, 0, 0), shanghaiNow,
            "今天 · 3月5日 · 周三" },
        { "yesterday, last second", shanghai(), local(shanghai(), 2025, 3, 4, 23, 59, 59), shanghaiNow,
            "昨天 · 3月4日 · 周二" },
        { "day before yesterday", shanghai(), local(shanghai(), 2025, 3, 3, 12, 0), shanghaiNow, "3月3日 · 周一" },
        { "a Sunday, neither", shanghai(), local(shanghai(), 2025, 3, 2, 12, 0), shanghaiNow, "3月2日 · 周日" },
        { "tomorrow has no prefix", shanghai(), local(shanghai(), 2025, 3, 6, 9, 0), shanghaiNow, "3月6日 · 周四" },
        { "two-digit month and day", shanghai(), local(shanghai(), 2025, 12, 27, 9, 0), shanghaiNow,
            "12月27日 · 周六" },
        // The same instant is a different day in another zone: 16:30 UTC on the 4th.
        { "zone decides the day", shanghai(), utc(2025, 3, 4, 16, 30, 0), shanghaiNow, "今天 · 3月5日 · 周三" },
        { "zone decides the day, Berlin", berlin(), utc(2025, 3, 4, 16, 30, 0), utc(2025, 3, 5, 6, 0, 0),
            "昨天 · 3月4日 · 周二" },
        // Spring forward: 30 March 2025 has 23 hours in Berlin.
        { "Berlin spring day", berlin(), local(berlin(), 2025, 3, 30, 3, 30), local(berlin(), 2025, 3, 30, 23, 0),
            "今天 · 3月30日 · 周日" },
        { "Berlin day after spring", berlin(), local(berlin(), 2025, 3, 30, 0, 30),
            local(berlin(), 2025, 3, 31, 3, 30), "昨天 · 3月30日 · 周日" },
        // Before 03:00 today is still the evening's day.
        { "02:07 on the 6th, the day shown", shanghai(), local(shanghai(), 2025, 3, 5, 0, 0),
            local(shanghai(), 2025, 3, 6, 2, 7), "今天 · 3月5日 · 周三" },
        { "02:07 on the 6th, the day before", shanghai(), local(shanghai(), 2025, 3, 4, 0, 0),
            local(shanghai(), 2025, 3, 6, 2, 7), "昨天 · 3月4日 · 周二" },
        { "02:07 on the 6th, the 6th itself", shanghai(), local(shanghai(), 2025, 3, 6, 0, 0),
            local(shanghai(), 2025, 3, 6, 2, 7), "3月6日 · 周四" },
        // Fall back: 26 October 2025 has 25 hours in Berlin.
        { "Berlin autumn day, late", berlin(), local(berlin(), 2025, 10, 26, 23, 59), local(berlin(), 2025, 10, 26, 3, 0),
            "今天 · 10月26日 · 周日" },
        { "Berlin autumn day, repeated hour", berlin(), utc(2025, 10, 26, 1, 30, 0),
            local(berlin(), 2025, 10, 27, 8, 0), "昨天 · 10月26日 · 周日" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultTodayData::dateTitle(c.moment, c.calendar, c.now), QString::fromUtf8(c.title)) << c.name;
}

TEST(DefaultTodayData, DurationTexts)
{
    const QDateTime start = utc(2025, 3, 5, 8, 0, 0);
    struct Case {
        qint64 milliseconds;
        const char* text;
    };
    const std::vector<Case> cases {
        { 0, "0m" },
        { 59'999, "0m" },
        { 60'000, "1m" },
        { (59 * 60 + 59) * 1000, "59m" },
        { 60 * 60'000, "1h" },
        { 61 * 60'000 + 30'000, "1h 1m" },
        { 125 * 60'000, "2h 5m" },
        { 1500 * 60'000, "25h" },
        { 1501 * 60'000, "25h 1m" },
        { -1, "0m" },
        { -90 * 60'000, "0m" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultTodayData::durationString(start, start.addMSecs(c.milliseconds)), QString::fromUtf8(c.text))
            << c.milliseconds;
}

TEST(DefaultTodayData, DurationsCountElapsedTimeAcrossClockChanges)
{
    // 01:30 to 03:30 local on the spring day is one hour of real time.
    EXPECT_EQ(DefaultTodayData::durationString(local(berlin(), 2025, 3, 30, 1, 30), local(berlin(), 2025, 3, 30, 3, 30)),
        QStringLiteral("1h"));
    // Midnight to midnight on the autumn day is 25 hours.
    EXPECT_EQ(DefaultTodayData::durationString(local(berlin(), 2025, 10, 26, 0, 0), local(berlin(), 2025, 10, 27, 0, 0)),
        QStringLiteral("25h"));
}

TEST(DefaultTodayData, ClockTimes)
{
    struct Case {
        const char* name;
        const Calendar& calendar;
        QDateTime moment;
        const char* text;
    };
    const std::vector<Case> cases {
        { "morning", shanghai(), local(shanghai(), 2025, 3, 5, 9, 5), "09:05" },
        { "evening", shanghai(), local(shanghai(), 2025, 3, 5, 21, 30), "21:30" },
        { "first hour is 00, never 24", shanghai(), local(shanghai(), 2025, 3, 5, 0, 10), "00:10" },
        { "seconds are dropped, not rounded", shanghai(), local(shanghai(), 2025, 3, 5, 23, 59, 59), "23:59" },
        { "same instant in Berlin", berlin(), local(shanghai(), 2025, 3, 5, 9, 5), "02:05" },
        { "before spring forward", berlin(), utc(2025, 3, 30, 0, 59, 0), "01:59" },
        { "after spring forward", berlin(), utc(2025, 3, 30, 1, 0, 0), "03:00" },
        { "repeated hour, first pass", berlin(), utc(2025, 10, 26, 0, 30, 0), "02:30" },
        { "repeated hour, second pass", berlin(), utc(2025, 10, 26, 1, 30, 0), "02:30" },
        { "after fall back", berlin(), utc(2025, 10, 26, 2, 0, 0), "03:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultTodayData::timeString(c.moment, c.calendar), QString::fromUtf8(c.text)) << c.name;
}

TEST(DefaultTodayData, EmptyTodaySpansNineToTheLaterOfNowAndEighteen)
{
    struct Case {
        const char* name;
        const Calendar& calendar;
        QDateTime now;
        QDateTime lower;
        QDateTime upper;
    };
    const std::vector<Case> cases {
        { "02:00, before the range", shanghai(), local(shanghai(), 2025, 3, 5, 2, 0),
            local(shanghai(), 2025, 3, 5, 9, 0), local(shanghai(), 2025, 3, 5, 18, 0) },
        { "20:15, after eighteen", shanghai(), local(shanghai(), 2025, 3, 5, 20, 15),
            local(shanghai(), 2025, 3, 5, 9, 0), local(shanghai(), 2025, 3, 5, 20, 15) },
        { "exactly 18:00", shanghai(), local(shanghai(), 2025, 3, 5, 18, 0), local(shanghai(), 2025, 3, 5, 9, 0),
            local(shanghai(), 2025, 3, 5, 18, 0) },
        { "late evening keeps its day", shanghai(), local(shanghai(), 2025, 3, 5, 23, 59, 59),
            local(shanghai(), 2025, 3, 5, 9, 0), local(shanghai(), 2025, 3, 5, 23, 59, 59) },
        // On the spring day nine to eighteen is still nine wall-clock hours, both in summer time.
        { "Berlin spring day", berlin(), local(berlin(), 2025, 3, 30, 2, 0), utc(2025, 3, 30, 7, 0, 0),
            utc(2025, 3, 30, 16, 0, 0) },
        { "Berlin autumn day, repeated hour", berlin(), utc(2025, 10, 26, 1, 30, 0), utc(2025, 10, 26, 8, 0, 0),
            utc(2025, 10, 26, 17, 0, 0) },
        { "New York, day before spring forward", newYork(), local(newYork(), 2025, 3, 8, 12, 0),
            utc(2025, 3, 8, 14, 0, 0), utc(2025, 3, 8, 23, 0, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TodayZedeRiviViewState day = DefaultTodayData::emptyToday(c.now, c.calendar, {});
        EXPECT_EQ(day.timeRange.lowerBound, c.lower);
        EXPECT_EQ(day.timeRange.upperBound, c.upper);
        EXPECT_EQ(day.date, c.now);
        EXPECT_EQ(day.now, c.now);
        EXPECT_EQ(day.timeRange.contains(c.now), c.now >= c.lower);
    }
}

TEST(DefaultTodayData, EmptyTodayHasNoRecordsAndWaitingTexts)
{
    const QDateTime now = local(shanghai(), 2025, 3, 5, 20, 15);
    const TodayZedeRiviViewState day = DefaultTodayData::emptyToday(now, shanghai(), DefaultTodayData::themes());
    EXPECT_EQ(day.themes, DefaultTodayData::themes());
    EXPECT_TRUE(day.activitySegments.empty());
    EXPECT_TRUE(day.activityEvents.empty());
    EXPECT_TRUE(day.blocks.empty());
    EXPECT_TRUE(day.focusSessions.empty());
    EXPECT_TRUE(day.breakSessions.empty());
    EXPECT_FALSE(day.selectedBlockId.has_value());
    EXPECT_FALSE(day.selectedFocusSessionId.has_value());
    EXPECT_EQ(day.summary.dateTitle, QStringLiteral("今天 · 3月5日 · 周三"));
    EXPECT_EQ(day.summary.currentFocus, QStringLiteral("等待记录 · 0m"));
    EXPECT_EQ(day.summary.pendingCount, 0);
    EXPECT_EQ(day.summary.entertainmentDelta, QStringLiteral("0m"));
    EXPECT_EQ(day.summary.insight, QStringLiteral("等待第一条本机记录"));

    const std::vector<Theme> one { DefaultTodayData::unconfirmedTheme() };
    EXPECT_EQ(DefaultTodayData::emptyToday(now, shanghai(), one).themes, one);
}

} // namespace
