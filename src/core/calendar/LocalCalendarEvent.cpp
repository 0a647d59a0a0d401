#include "core/calendar/LocalCalendarEvent.h"

#include "core/planning/CalendarSteps.h"
#include "core/text/LocalizedTextOrder.h"

#include <algorithm>
#include <charconv>

namespace DayPlanCalendarProjection {

std::vector<LocalCalendarEvent> events(
    const std::vector<LocalCalendarEvent>& from, const QDateTime& on, const Calendar& calendar)
{
    const QDateTime dayStart = calendar.startOfDay(on);
    const auto dayEnd = CalendarSteps::addingDays(calendar, 1, dayStart);
    if (!dayEnd)
        return {};
    std::vector<LocalCalendarEvent> result;
    for (const LocalCalendarEvent& event : from) {
        if (event.isAllDay || event.isCancelled || event.endDate <= event.startDate
            || event.startDate >= *dayEnd || event.endDate <= dayStart)
            continue;
        LocalCalendarEvent clipped = event;
        clipped.startDate = std::max(event.startDate, dayStart);
        clipped.endDate = std::min(event.endDate, *dayEnd);
        clipped.isAllDay = false;
        clipped.isCancelled = false;
        result.push_back(std::move(clipped));
    }
    static const LocalizedTextOrder order(QStringLiteral("zh_CN"));
    std::stable_sort(
        result.begin(), result.end(), [](const LocalCalendarEvent& a, const LocalCalendarEvent& b) {
            if (a.startDate != b.startDate)
                return a.startDate < b.startDate;
            if (a.endDate != b.endDate)
                return a.endDate < b.endDate;
            return order.lessThan(a.title, b.title);
        });
    return result;
}

QString timeRange(const LocalCalendarEvent& event, const Calendar& calendar)
{
    return calendar.format(event.startDate, QStringLiteral("HH:mm")) + QChar(0x2013)
        + calendar.format(event.endDate, QStringLiteral("HH:mm"));
}

QString referenceSecondsText(const QDateTime& start)
{
    static const qint64 referenceMs = QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const double seconds = double(start.toMSecsSinceEpoch() - referenceMs) / 1000.0;
    char buffer[64];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    QString text = QString::fromLatin1(buffer, int(written.ptr - buffer));
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace DayPlanCalendarProjection
