#include "core/ZedeRiviDayBoundary.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QDateTime local(const Calendar& calendar, int y, int mo, int d, int h, int mi, int s = 0)
{
    return *calendar.date(y, mo, d, h, mi, s);
}

struct IdentifierCase {
    int hour, minute, second;
    int expectedDay; // day of March 2025 that names the time-flow day
};

TEST(ZedeRiviDayBoundary, IdentifierSwitchesExactlyAtThree)
{
    const Calendar& calendar = shanghai();
    const IdentifierCase cases[] = {
        { 0, 0, 0, 4 },
        { 1, 30, 0, 4 },
        { 2, 59, 59, 4 },
        { 3, 0, 0, 5 },
        { 23, 59, 59, 5 },
    };
    for (const auto& c : cases) {
        const QDateTime moment = local(calendar, 2025, 3, 5, c.hour, c.minute, c.second);
        EXPECT_EQ(
            ZedeRiviDayBoundary::identifier(moment, calendar), local(calendar, 2025, 3, c.expectedDay, 0, 0))
            << c.hour << ":" << c.minute << ":" << c.second;
    }
}

// The same questions asked in another order, again and again and in turn with other zones
// and moments, get the answers they got when asked first, each after unrelated questions.
TEST(ZedeRiviDayBoundary, AnswersDoNotDependOnWhatWasAskedBefore)
{
    const Calendar newYork(QStringLiteral("America/New_York"));
    const Calendar berlin(QStringLiteral("Europe/Berlin"));
    const std::vector<const Calendar*> zones { &shanghai(), &newYork, &berlin };
    // Around 03:00 UTC and the days' ends in each zone, and across New York's spring change.
    const std::vector<QDateTime> moments { utc(2025, 3, 5, 18, 59, 59), utc(2025, 3, 5, 19, 0), utc(2025, 3, 6, 2, 0),
        utc(2025, 3, 6, 7, 59), utc(2025, 3, 6, 8, 0), utc(2025, 3, 9, 6, 59), utc(2025, 3, 9, 7, 0),
        QDateTime(QDate(2025, 3, 6), QTime(3, 0), Qt::OffsetFromUTC, 8 * 3600) };
    struct Answer {
        QDateTime identifier;
        ZedeRiviDayRange range;
        ZedeRiviDayRange containing;
    };
    const auto ask = [](const QDateTime& moment, const Calendar& calendar) {
        return Answer { ZedeRiviDayBoundary::identifier(moment, calendar), ZedeRiviDayBoundary::range(moment, calendar),
            ZedeRiviDayBoundary::rangeContaining(moment, calendar) };
    };
    const Calendar tokyo(QStringLiteral("Asia/Tokyo"));
    std::vector<Answer> first;
    for (const Calendar* zone : zones) {
        for (const QDateTime& moment : moments) {
            ask(utc(2030, 1, 1, 12, 0), tokyo); // nothing in common with the question
            first.push_back(ask(moment, *zone));
        }
    }
    for (int round = 0; round < 2; ++round) {
        for (size_t m = 0; m < moments.size(); ++m) {
            for (size_t z = 0; z < zones.size(); ++z) {
                const size_t zone = round == 0 ? z : zones.size() - 1 - z;
                for (int again = 0; again < 2; ++again) {
                    const Answer answer = ask(moments[m], *zones[zone]);
                    const Answer& expected = first[zone * moments.size() + m];
                    SCOPED_TRACE(testing::Message() << zones[zone]->timeZoneId().toStdString() << " "
                                                    << moments[m].toString(Qt::ISODate).toStdString());
                    EXPECT_EQ(answer.identifier, expected.identifier);
                    EXPECT_EQ(answer.identifier.timeSpec(), expected.identifier.timeSpec());
                    EXPECT_EQ(answer.range, expected.range);
                    EXPECT_EQ(answer.containing, expected.containing);
                }
            }
        }
    }
    // And the first answers are the rule's: Shanghai's 02:59:59 on 6 March belongs to 5 March.
    EXPECT_EQ(first[0].identifier, local(shanghai(), 2025, 3, 5, 0, 0));
    EXPECT_EQ(first[1].identifier, local(shanghai(), 2025, 3, 6, 0, 0));
}

TEST(ZedeRiviDayBoundary, RangeWorksOnTheCalendarDateOfItsArgument)
{
    const Calendar& calendar = shanghai();
    const QDateTime early = local(calendar, 2025, 3, 5, 1, 30);
    const ZedeRiviDayRange direct = ZedeRiviDayBoundary::range(early, calendar);
    EXPECT_EQ(direct.start, local(calendar, 2025, 3, 5, 3, 0));
    EXPECT_EQ(direct.end, local(calendar, 2025, 3, 6, 3, 0));

    const ZedeRiviDayRange containing = ZedeRiviDayBoundary::rangeContaining(early, calendar);
    EXPECT_EQ(containing.start, local(calendar, 2025, 3, 4, 3, 0));
    EXPECT_EQ(containing.end, local(calendar, 2025, 3, 5, 3, 0));
    EXPECT_TRUE(containing.contains(early));
    EXPECT_FALSE(containing.contains(containing.end));
}

struct DayLengthCase {
    const char* zone;
    int month, day;
    qint64 hours;
};

TEST(ZedeRiviDayBoundary, DaysLast23Or25HoursWhenClocksChange)
{
    const DayLengthCase cases[] = {
        // The day that begins on the 29th holds the night of the 30th, when 02:00 jumps to 03:00.
        { "Europe/Berlin", 3, 29, 23 },
        { "Europe/Berlin", 3, 30, 24 },
        { "Europe/Berlin", 10, 25, 25 },
        { "America/New_York", 3, 8, 23 },
        { "America/New_York", 11, 1, 25 },
        { "Asia/Shanghai", 3, 29, 24 },
    };
    for (const auto& c : cases) {
        const Calendar calendar(QString::fromUtf8(c.zone));
        const ZedeRiviDayRange range
            = ZedeRiviDayBoundary::range(local(calendar, 2025, c.month, c.day, 12, 0), calendar);
        EXPECT_EQ(range.start.secsTo(range.end), c.hours * 3600) << c.zone << " " << c.month << "/" << c.day;
        EXPECT_EQ(calendar.fields(range.start).hour, 3) << c.zone;
    }
}

TEST(ZedeRiviDayBoundary, SkippedThreeOClockMovesToTheNextExistingTimeAndDaysStillTile)
{
    // Helsinki, 30 March 2025: 03:00 local jumps to 04:00 (01:00 UTC).
    const Calendar helsinki(QStringLiteral("Europe/Helsinki"));
    const ZedeRiviDayRange saturday
        = ZedeRiviDayBoundary::range(local(helsinki, 2025, 3, 29, 12, 0), helsinki);
    const ZedeRiviDayRange sunday = ZedeRiviDayBoundary::range(local(helsinki, 2025, 3, 30, 12, 0), helsinki);
    const ZedeRiviDayRange monday = ZedeRiviDayBoundary::range(local(helsinki, 2025, 3, 31, 12, 0), helsinki);

    EXPECT_EQ(sunday.start, utc(2025, 3, 30, 1, 0));
    EXPECT_EQ(helsinki.fields(sunday.start).hour, 4);
    EXPECT_EQ(saturday.end, sunday.start);
    EXPECT_EQ(sunday.end, monday.start);
    EXPECT_EQ(monday.start, utc(2025, 3, 31, 0, 0)); // 03:00 EEST
    EXPECT_EQ(sunday.start.secsTo(sunday.end), 23 * 3600);

    // 03:30 on Monday belongs to Monday only.
    const QDateTime mondayMorning = local(helsinki, 2025, 3, 31, 3, 30);
    EXPECT_FALSE(sunday.contains(mondayMorning));
    EXPECT_TRUE(monday.contains(mondayMorning));
    // 03:59 does not exist on Sunday; the instant just before the jump belongs to Saturday.
    EXPECT_EQ(ZedeRiviDayBoundary::identifier(utc(2025, 3, 30, 0, 59, 59), helsinki),
        local(helsinki, 2025, 3, 29, 0, 0));
    EXPECT_EQ(ZedeRiviDayBoundary::identifier(utc(2025, 3, 30, 1, 0), helsinki),
        local(helsinki, 2025, 3, 30, 0, 0));
}

TEST(ZedeRiviDayBoundary, TheRangeOfAnyMomentsIdentifierContainsIt)
{
    const char* zones[] = { "Asia/Shanghai", "Europe/Berlin", "Europe/Helsinki", "America/New_York" };
    for (const char* zone : zones) {
        const Calendar calendar(QString::fromUtf8(zone));
        // Every half hour through the spring and autumn changes of the year.
        for (QDateTime moment = utc(2025, 3, 8, 0, 0); moment < utc(2025, 4, 1, 0, 0);
             moment = moment.addSecs(1800))
            ASSERT_TRUE(ZedeRiviDayBoundary::rangeContaining(moment, calendar).contains(moment))
                << zone << " " << moment.toString(Qt::ISODate).toStdString();
        for (QDateTime moment = utc(2025, 10, 25, 0, 0); moment < utc(2025, 11, 4, 0, 0);
             moment = moment.addSecs(1800))
            ASSERT_TRUE(ZedeRiviDayBoundary::rangeContaining(moment, calendar).contains(moment)) << zone;
    }
}

} // namespace

namespace {

TEST(ZedeRiviDayBoundary, ClosedRangeIncludesBothThreeOClockEnds)
{
    const Calendar& calendar = shanghai();
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(local(calendar, 2025, 3, 5, 12, 0), calendar);
    const ClosedDateRange closed = day.closed();
    EXPECT_EQ(closed.lowerBound, day.start);
    EXPECT_EQ(closed.upperBound, day.end);
    EXPECT_TRUE(closed.contains(day.start));
    EXPECT_TRUE(closed.contains(day.end));
    EXPECT_FALSE(closed.contains(day.end.addMSecs(1)));
}

TEST(ZedeRiviDayBoundaryDeathTest, ClosedRangeOfAnInvertedRangeStops)
{
    const ZedeRiviDayRange inverted { utc(2025, 3, 6, 0, 0), utc(2025, 3, 5, 0, 0) };
    EXPECT_DEATH((void)inverted.closed(), "start lies after end");
}

} // namespace
