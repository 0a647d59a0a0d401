#include "core/planning/ThoughtsWeekPresentation.h"

#include "core/planning/CalendarSteps.h"

namespace ThoughtsWeekPresentation {

QDateTime weekStart(const QDateTime& date, const Calendar& calendar)
{
    return calendar.startOfWeek(date);
}

std::vector<QDateTime> dates(const QDateTime& start, const Calendar& calendar)
{
    std::vector<QDateTime> result;
    for (int n = 0; n < 7; ++n) {
        if (const auto date = CalendarSteps::addingDays(calendar, n, start))
            result.push_back(*date);
    }
    return result;
}

QString rangeTitle(const QDateTime& start, const Calendar& calendar)
{
    const auto end = CalendarSteps::addingDays(calendar, 6, start);
    if (!end)
        return {};
    const Calendar::Fields first = calendar.fields(start);
    const Calendar::Fields last = calendar.fields(*end);
    if (first.month == last.month)
        return QStringLiteral("%1月%2日 - %3日").arg(first.month).arg(first.day).arg(last.day);
    return QStringLiteral("%1月%2日 - %3月%4日").arg(first.month).arg(first.day).arg(last.month).arg(last.day);
}

} // namespace ThoughtsWeekPresentation
