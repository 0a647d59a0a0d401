#include "ui/shell/CompactDateNavigatorPresentation.h"

#include <gtest/gtest.h>

namespace {

namespace P = CompactDateNavigatorPresentation;
using Basis = CompactDateNavigatorDayBasis;

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
const Calendar berlin(QStringLiteral("Europe/Berlin"));

QDateTime day(const Calendar& c, int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return *c.date(y, m, d, h, mi, s);
}

TEST(CompactDateNavigatorPresentationTest, AMonthIsAlwaysSixMondayFirstWeeks)
{
    struct Case {
        int year;
        int month;
        QDateTime gridStart;
        int leading;
        int inMonth;
        int trailing;
    };
    const std::vector<Case> cases {
        { 2025, 3, day(shanghai, 2025, 2, 24), 5, 31, 6 }, // the 1st is a Saturday
        { 2025, 9, day(shanghai, 2025, 9, 1), 0, 30, 12 }, // a Monday
        { 2021, 2, day(shanghai, 2021, 2, 1), 0, 28, 14 }, // 28 days from a Monday
        { 2025, 6, day(shanghai, 2025, 5, 26), 6, 30, 6 }, // a Sunday
    };
    for (const Case& c : cases) {
        const auto cells = P::monthCells(day(shanghai, c.year, c.month, 17, 15, 30), shanghai);
        ASSERT_EQ(cells.size(), 42u);
        EXPECT_EQ(cells.front().date, c.gridStart) << c.year << "-" << c.month;
        int leading = 0;
        while (leading < 42 && !cells[std::size_t(leading)].isInDisplayedMonth)
            ++leading;
        const int inMonth = int(std::count_if(cells.begin(), cells.end(), [](const auto& x) { return x.isInDisplayedMonth; }));
        EXPECT_EQ(leading, c.leading) << c.year << "-" << c.month;
        EXPECT_EQ(inMonth, c.inMonth) << c.year << "-" << c.month;
        EXPECT_EQ(42 - leading - inMonth, c.trailing) << c.year << "-" << c.month;
        for (std::size_t i = 0; i < cells.size(); i += 7)
            EXPECT_EQ(shanghai.weekday(cells[i].date), 2) << "rows start on Monday";
        EXPECT_EQ(cells[std::size_t(c.leading)].day, 1);
    }
}

// Across the spring clock change every cell is still local midnight of consecutive days.
TEST(CompactDateNavigatorPresentationTest, CellsAreLocalMidnightsAcrossAClockChange)
{
    const auto cells = P::monthCells(day(berlin, 2025, 3, 10), berlin);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto f = berlin.fields(cells[i].date);
        EXPECT_EQ(f.hour, 0);
        EXPECT_EQ(f.minute, 0);
        if (i > 0) {
            EXPECT_EQ(berlin.daysBetween(cells[i - 1].date, cells[i].date), 1);
        }
    }
}

TEST(CompactDateNavigatorPresentationTest, NextMondayTitlesAndMonthSteps)
{
    EXPECT_EQ(P::nextMonday(day(shanghai, 2025, 3, 3, 9), shanghai), day(shanghai, 2025, 3, 10));
    EXPECT_EQ(P::nextMonday(day(shanghai, 2025, 3, 2, 23), shanghai), day(shanghai, 2025, 3, 3));
    EXPECT_EQ(P::nextMonday(day(shanghai, 2025, 3, 8), shanghai), day(shanghai, 2025, 3, 10));
    EXPECT_EQ(P::monthTitle(day(shanghai, 2025, 3, 31, 23, 59), shanghai), QStringLiteral("2025年3月"));
    EXPECT_EQ(P::monthTitle(P::steppedMonth(day(shanghai, 2025, 1, 1), -1, shanghai), shanghai),
        QStringLiteral("2024年12月"));
    EXPECT_EQ(P::steppedMonth(day(shanghai, 2025, 1, 31), 1, shanghai), day(shanghai, 2025, 2, 1));
    EXPECT_EQ(P::monthStart(day(shanghai, 2025, 3, 17, 8), shanghai), day(shanghai, 2025, 3, 1));
}

TEST(CompactDateNavigatorPresentationTest, TodayFollowsTheDayBasis)
{
    struct Case {
        const char* name;
        const Calendar* cal;
        Basis basis;
        QDateTime now;
        QDateTime today;
        QDateTime yesterday;
        QDateTime tomorrow;
        QDateTime nextMonday;
    };
    const std::vector<Case> cases {
        { "evidence day before 03:00", &shanghai, Basis::evidenceDay, day(shanghai, 2025, 3, 3, 1), day(shanghai, 2025, 3, 2),
            day(shanghai, 2025, 3, 1), day(shanghai, 2025, 3, 3), day(shanghai, 2025, 3, 3) },
        { "civil day before 03:00", &shanghai, Basis::civilDay, day(shanghai, 2025, 3, 3, 1), day(shanghai, 2025, 3, 3),
            day(shanghai, 2025, 3, 2), day(shanghai, 2025, 3, 4), day(shanghai, 2025, 3, 10) },
        { "evidence day at 02:59:59", &shanghai, Basis::evidenceDay, day(shanghai, 2025, 3, 5, 2, 59, 59),
            day(shanghai, 2025, 3, 4), day(shanghai, 2025, 3, 3), day(shanghai, 2025, 3, 5), day(shanghai, 2025, 3, 10) },
        { "evidence day at 03:00", &shanghai, Basis::evidenceDay, day(shanghai, 2025, 3, 5, 3), day(shanghai, 2025, 3, 5),
            day(shanghai, 2025, 3, 4), day(shanghai, 2025, 3, 6), day(shanghai, 2025, 3, 10) },
        { "yesterday across the clock change", &berlin, Basis::civilDay, day(berlin, 2025, 3, 31, 1, 30),
            day(berlin, 2025, 3, 31), day(berlin, 2025, 3, 30), day(berlin, 2025, 4, 1), day(berlin, 2025, 4, 7) },
    };
    for (const Case& c : cases) {
        const Calendar& cal = *c.cal;
        EXPECT_EQ(P::today(c.basis, c.now, cal), c.today) << c.name;
        EXPECT_EQ(P::yesterday(c.basis, c.now, cal), c.yesterday) << c.name;
        const auto quick = P::quickChoices(c.basis, c.now, cal);
        ASSERT_EQ(quick.size(), 3u);
        EXPECT_EQ(quick[0], (P::QuickChoice { QStringLiteral("今天"), c.today })) << c.name;
        EXPECT_EQ(quick[1], (P::QuickChoice { QStringLiteral("明天"), c.tomorrow })) << c.name;
        EXPECT_EQ(quick[2], (P::QuickChoice { QStringLiteral("下周一"), c.nextMonday })) << c.name;
    }
}

TEST(CompactDateNavigatorPresentationTest, ExactlyOneSegmentAndTheTodayRing)
{
    const QDateTime now = day(shanghai, 2025, 3, 5, 1); // the time-flow day is 4 March
    EXPECT_EQ(P::selectedSegment(day(shanghai, 2025, 3, 5), Basis::evidenceDay, now, shanghai), P::Segment::custom);
    EXPECT_EQ(P::selectedSegment(day(shanghai, 2025, 3, 4, 14, 30), Basis::evidenceDay, now, shanghai),
        P::Segment::today);
    EXPECT_EQ(P::selectedSegment(day(shanghai, 2025, 3, 3), Basis::evidenceDay, now, shanghai), P::Segment::yesterday);
    EXPECT_EQ(P::selectedSegment(day(shanghai, 2025, 3, 5, 14, 30), Basis::civilDay, now, shanghai), P::Segment::today);

    const CompactDateNavigatorMonthCell todayCell { day(shanghai, 2025, 3, 4), 4, true };
    EXPECT_EQ(P::cellStyle(todayCell, day(shanghai, 2025, 3, 10), Basis::evidenceDay, now, shanghai),
        (P::CellStyle { false, true, true }));
    EXPECT_EQ(P::cellStyle(todayCell, day(shanghai, 2025, 3, 4), Basis::evidenceDay, now, shanghai),
        (P::CellStyle { true, true, false }));
}

} // namespace
