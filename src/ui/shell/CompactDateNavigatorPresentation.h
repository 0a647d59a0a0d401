#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <vector>

// Which day a date control counts as today: the calendar day, or the 03:00-to-03:00 day
// of the timeline named by the calendar day on which it began.
enum class CompactDateNavigatorDayBasis { civilDay, evidenceDay };

// One cell of the month grid.
struct CompactDateNavigatorMonthCell {
    QDateTime date; // 00:00 local of the cell's day
    int day = 0; // 1...31
    bool isInDisplayedMonth = false;
    friend bool operator==(const CompactDateNavigatorMonthCell&, const CompactDateNavigatorMonthCell&) = default;
};

// The calendar rules of the segmented date navigator and its month picker. Pure: the
// current moment and the calendar are arguments.
namespace CompactDateNavigatorPresentation {

inline constexpr int gridCellCount = 42;

// 00:00 of the first day of the month of `date`.
QDateTime monthStart(const QDateTime& date, const Calendar& calendar);
// Six Monday-first weeks around the month of `date`, whatever the locale's first weekday.
std::vector<CompactDateNavigatorMonthCell> monthCells(const QDateTime& date, const Calendar& calendar);
// 00:00 of the first Monday strictly after the day of `date`.
QDateTime nextMonday(const QDateTime& date, const Calendar& calendar);
// "2025年3月".
QString monthTitle(const QDateTime& date, const Calendar& calendar);
// The month `offset` months from `displayedMonth`, at its first day.
QDateTime steppedMonth(const QDateTime& displayedMonth, int offset, const Calendar& calendar);

// Today under the basis, as 00:00 of its naming calendar day.
QDateTime today(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar);
// One calendar day before today (not 24 hours).
QDateTime yesterday(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar);
QDateTime tomorrow(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar);

// Which of the three segments shows as selected for the day a page shows; exactly one.
enum class Segment { today, yesterday, custom };
Segment selectedSegment(
    const QDateTime& selectedDate, CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar);

// The three quick choices under the grid, in order: "今天", "明天", "下周一".
struct QuickChoice {
    QString title;
    QDateTime date;
    friend bool operator==(const QuickChoice&, const QuickChoice&) = default;
};
std::vector<QuickChoice> quickChoices(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar);

// How one grid cell is drawn.
struct CellStyle {
    bool isSelected = false;
    bool isToday = false;
    bool showsTodayRing = false; // today and not selected
    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};
CellStyle cellStyle(const CompactDateNavigatorMonthCell& cell, const QDateTime& selectedDate,
    CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar);

// "2025年3月2日": the cell's name for screen readers.
QString accessibleDate(const QDateTime& date, const Calendar& calendar);

} // namespace CompactDateNavigatorPresentation
