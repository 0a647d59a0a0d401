#include "ui/shell/CompactDateNavigatorPresentation.h"

#include "core/ZedeRiviDayBoundary.h"

namespace CompactDateNavigatorPresentation {

QDateTime monthStart(const QDateTime& date, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(date);
    if (const auto first = calendar.date(f.year, f.month, 1))
        return calendar.startOfDay(*first);
    return calendar.startOfDay(date);
}

std::vector<CompactDateNavigatorMonthCell> monthCells(const QDateTime& date, const Calendar& calendar)
{
    const QDateTime start = monthStart(date, calendar);
    const Calendar::Fields month = calendar.fields(start);
    const int leading = (month.weekday + 5) % 7;
    const QDateTime gridStart = calendar.addingDays(-leading, start);
    std::vector<CompactDateNavigatorMonthCell> cells;
    cells.reserve(gridCellCount);
    for (int offset = 0; offset < gridCellCount; ++offset) {
        const QDateTime day = calendar.startOfDay(calendar.addingDays(offset, gridStart));
        const Calendar::Fields f = calendar.fields(day);
        cells.push_back({ day, f.day, f.year == month.year && f.month == month.month });
    }
    return cells;
}

QDateTime nextMonday(const QDateTime& date, const Calendar& calendar)
{
    const QDateTime dayStart = calendar.startOfDay(date);
    int n = (9 - calendar.weekday(dayStart)) % 7;
    if (n == 0)
        n = 7;
    return calendar.startOfDay(calendar.addingDays(n, dayStart));
}

QString monthTitle(const QDateTime& date, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(date);
    return QString::number(f.year) + QStringLiteral("年") + QString::number(f.month) + QStringLiteral("月");
}

QDateTime steppedMonth(const QDateTime& displayedMonth, int offset, const Calendar& calendar)
{
    return monthStart(calendar.addingMonths(offset, monthStart(displayedMonth, calendar)), calendar);
}

QDateTime today(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar)
{
    switch (basis) {
    case CompactDateNavigatorDayBasis::civilDay:
        return calendar.startOfDay(now);
    case CompactDateNavigatorDayBasis::evidenceDay:
        return ZedeRiviDayBoundary::identifier(now, calendar);
    }
    return calendar.startOfDay(now);
}

QDateTime yesterday(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar)
{
    return calendar.startOfDay(calendar.addingDays(-1, today(basis, now, calendar)));
}

QDateTime tomorrow(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar)
{
    return calendar.startOfDay(calendar.addingDays(1, today(basis, now, calendar)));
}

Segment selectedSegment(
    const QDateTime& selectedDate, CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar)
{
    if (calendar.isSameDay(selectedDate, today(basis, now, calendar)))
        return Segment::today;
    if (calendar.isSameDay(selectedDate, yesterday(basis, now, calendar)))
        return Segment::yesterday;
    return Segment::custom;
}

std::vector<QuickChoice> quickChoices(CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar)
{
    const QDateTime day = today(basis, now, calendar);
    return {
        { QStringLiteral("今天"), day },
        { QStringLiteral("明天"), tomorrow(basis, now, calendar) },
        { QStringLiteral("下周一"), nextMonday(day, calendar) },
    };
}

CellStyle cellStyle(const CompactDateNavigatorMonthCell& cell, const QDateTime& selectedDate,
    CompactDateNavigatorDayBasis basis, const QDateTime& now, const Calendar& calendar)
{
    CellStyle style;
    style.isSelected = calendar.isSameDay(cell.date, selectedDate);
    style.isToday = calendar.isSameDay(cell.date, today(basis, now, calendar));
    style.showsTodayRing = style.isToday && !style.isSelected;
    return style;
}

QString accessibleDate(const QDateTime& date, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(date);
    return QString::number(f.year) + QStringLiteral("年") + QString::number(f.month) + QStringLiteral("月")
        + QString::number(f.day) + QStringLiteral("日");
}

} // namespace CompactDateNavigatorPresentation
