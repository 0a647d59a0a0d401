#include "core/DefaultTodayData.h"

#include "core/ZedeRiviDayBoundary.h"

#include <algorithm>
#include <array>

namespace DefaultTodayData {

TodayZedeRiviViewState emptyToday(const QDateTime& now, const Calendar& calendar, const std::vector<Theme>& themes)
{
    const QDateTime dayStart = calendar.startOfDay(now);
    // A skipped local time moves to the next one that exists, a repeated one takes its
    // first occurrence.
    const QDateTime nine = calendar.dateBySettingTime(9, 0, 0, now).value_or(dayStart);
    const QDateTime eighteen = calendar.dateBySettingTime(18, 0, 0, now).value_or(dayStart.addSecs(18 * 3600));
    const QDateTime rangeEnd = std::max(now, eighteen);

    TodayZedeRiviViewState day;
    day.date = now;
    day.now = now;
    day.timeRange = { nine, rangeEnd };
    day.themes = themes;
    day.summary = emptySummary(now, calendar);
    return day;
}

TodaySummary emptySummary(const QDateTime& now, const Calendar& calendar)
{
    return { dateTitle(now, calendar, now), QStringLiteral("等待记录 · 0m"), 0, QStringLiteral("0m"),
        QStringLiteral("等待第一条本机记录") };
}

QString dateTitle(const QDateTime& moment, const Calendar& calendar, const QDateTime& now)
{
    static const std::array<QString, 7> weekdays { QStringLiteral("周日"), QStringLiteral("周一"),
        QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"), QStringLiteral("周五"),
        QStringLiteral("周六") };
    // The weekday number counts from Sunday whatever day the week starts on.
    const Calendar::Fields fields = calendar.fields(moment);
    const int index = std::clamp(fields.weekday - 1, 0, 6);
    // "M月d日" from the calendar's own fields: a formatter costs more than the rest of the
    // title, which every refresh writes.
    const QString date = QString::number(fields.month) + u'月' + QString::number(fields.day) + u'日';
    const QString separator = QStringLiteral(" · ");
    const QString body = date + separator + weekdays[static_cast<size_t>(index)];
    // Today is the 03:00 day that holds `now`: before 03:00 it is still the evening's date.
    const QDateTime today = ZedeRiviDayBoundary::identifier(now, calendar);
    if (calendar.isSameDay(moment, today))
        return QStringLiteral("今天") + separator + body;
    if (calendar.isSameDay(moment, calendar.addingDays(-1, today)))
        return QStringLiteral("昨天") + separator + body;
    return body;
}

QString durationString(const QDateTime& from, const QDateTime& to)
{
    // Integer division cuts toward zero, as the minutes must.
    const qint64 minutes = std::max<qint64>(0, from.msecsTo(to) / 60000);
    if (minutes < 60)
        return QStringLiteral("%1m").arg(minutes);
    const qint64 hours = minutes / 60;
    const qint64 rest = minutes % 60;
    if (rest == 0)
        return QStringLiteral("%1h").arg(hours);
    return QStringLiteral("%1h %2m").arg(hours).arg(rest);
}

QString timeString(const QDateTime& moment, const Calendar& calendar)
{
    // The same text as the "HH:mm" pattern, without building a date formatter per call:
    // the timeline writes two of these for every block of every snapshot.
    const Calendar::Fields f = calendar.fields(moment);
    return QStringLiteral("%1:%2").arg(f.hour, 2, 10, QLatin1Char('0')).arg(f.minute, 2, 10, QLatin1Char('0'));
}

} // namespace DefaultTodayData
