#pragma once

#include "core/Calendar.h"
#include "ui/today/NativeTimelineSnapshot.h"

#include <QDateTime>
#include <QUuid>

// Days on the Shanghai clock (no clock changes) unless a test picks another zone.
namespace TimelineFixtures {

inline const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

// 5 March 2026 at the given local time; a day of 6 is the next calendar date.
inline QDateTime at(int hour, int minute, int second = 0, int day = 5)
{
    return *shanghai().date(2026, 3, day, hour, minute, second);
}

inline QUuid uuid(int n) { return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0'))); }

inline NativeTimelineSnapshot::Block block(int id, QDateTime start, QDateTime end,
    TimeBlockState state = TimeBlockState::confirmed)
{
    NativeTimelineSnapshot::Block b;
    b.id = uuid(id);
    b.startAt = start;
    b.endAt = end;
    b.state = state;
    b.primaryText = QStringLiteral("写周报");
    b.timeRangeText = QStringLiteral("09:00 – 10:30");
    b.durationText = QStringLiteral("1h 30m");
    return b;
}

// The day of 5 March, 03:00 to 03:00, now at 14:00.
inline NativeTimelineSnapshot day()
{
    NativeTimelineSnapshot s;
    s.dayStart = at(3, 0);
    s.dayEnd = at(3, 0, 0, 6);
    s.now = at(14, 0);
    return s;
}

} // namespace TimelineFixtures
