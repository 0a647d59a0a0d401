#pragma once

#include "core/Calendar.h"
#include "core/ClosedDateRange.h"

#include <QDateTime>

// The time-flow day: it runs from 03:00 local time on one calendar date to 03:00 on the
// next, so work past midnight still belongs to the evening before. This is the one place
// that knows the 03:00 rule; everything that needs "today", the day of a moment or a
// day's range asks here.

// One time-flow day, [start, end): `end` is the first moment of the next day. A day lasts
// 23 or 25 hours when the clocks change.
struct ZedeRiviDayRange {
    QDateTime start;
    QDateTime end;

    bool contains(const QDateTime& moment) const { return start <= moment && moment < end; }
    // Both 03:00 ends included, as a day's timeline spans them. A range whose start lies
    // after its end is a programming error and stops the process.
    ClosedDateRange closed() const;

    friend bool operator==(const ZedeRiviDayRange&, const ZedeRiviDayRange&) = default;
};

namespace ZedeRiviDayBoundary {

// 03:00:00 on the calendar day of `on`; a skipped 03:00 gives the next existing time, a
// repeated one its first occurrence.
QDateTime boundaryDate(const QDateTime& on, const Calendar& calendar);

// The day that contains `containing`, named by local midnight of the calendar date on
// which it begins: 01:30 on 5 March belongs to the day of 4 March.
QDateTime identifier(const QDateTime& containing, const Calendar& calendar);

// The day that begins on the calendar date of `forDate`. This does not look for the day
// that contains `forDate`: pass an identifier to get that one.
ZedeRiviDayRange range(const QDateTime& forDate, const Calendar& calendar);

// range(identifier(moment)).
ZedeRiviDayRange rangeContaining(const QDateTime& moment, const Calendar& calendar);

} // namespace ZedeRiviDayBoundary
