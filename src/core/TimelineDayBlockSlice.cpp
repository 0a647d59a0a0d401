#include "core/TimelineDayBlockSlice.h"

#include "core/DefaultTodayData.h"

#include <QStringList>

#include <algorithm>

std::optional<TimelineDayBlockSlice> TimelineDayBlockSlice::make(const TimeBlock& block,
    const QDateTime& dayStart, const QDateTime& dayEnd, const QDateTime& now, bool isToday,
    const Calendar& calendar)
{
    // An away stretch still open lasts up to now, as the recording does.
    const bool isLive = isToday
        && ((block.state == TimeBlockState::recording && (!block.endAt || *block.endAt > now))
            || (block.state == TimeBlockState::idle && !block.endAt));
    const QDateTime effectiveEnd = isLive ? now : block.endAt.value_or(dayEnd);

    const QDateTime clippedStart = std::max(block.startAt, dayStart);
    const QDateTime clippedEnd = std::min(effectiveEnd, dayEnd);
    if (clippedEnd <= clippedStart)
        return std::nullopt;

    const bool startsBeforeDay = block.startAt < dayStart;
    const bool runsPastDay = effectiveEnd > dayEnd;

    const auto clock = [&](const QDateTime& moment) { return DefaultTodayData::timeString(moment, calendar); };
    const QString startText = clock(startsBeforeDay ? dayStart : block.startAt);
    const QString dayEndText = calendar.fields(dayEnd).hour == 0 ? QStringLiteral("24:00") : clock(dayEnd);
    QString endText;
    if (runsPastDay || clippedEnd == dayEnd)
        endText = dayEndText;
    else if (isLive)
        endText = QStringLiteral("现在");
    else
        endText = clock(clippedEnd);

    QStringList markers;
    if (startsBeforeDay)
        markers << QStringLiteral("始于前日");
    if (runsPastDay)
        markers << QStringLiteral("延续至次日 ") + clock(effectiveEnd);

    QString timeRangeText = startText + QStringLiteral(" \u2013 ") + endText;
    if (!markers.isEmpty())
        timeRangeText += QStringLiteral(" \u00B7 ") + markers.join(QStringLiteral(" \u00B7 "));

    return TimelineDayBlockSlice { clippedStart, clippedEnd, timeRangeText,
        DefaultTodayData::durationString(clippedStart, clippedEnd) };
}
