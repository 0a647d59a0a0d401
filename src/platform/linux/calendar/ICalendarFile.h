#pragma once

#include "core/Calendar.h"
#include "core/calendar/LocalCalendarEvent.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <stdexcept>
#include <vector>

// A text that is not an iCalendar calendar.
struct ICalendarFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The event instances of one iCalendar text (libical) that overlap a time range:
// recurrences expanded (EXDATE and changed instances honoured), TZID resolved through the
// text's own VTIMEZONE, else the zone database, floating times in `calendar`'s zone.
// All-day and cancelled instances are kept and marked. Throws ICalendarFormatError.
namespace ICalendarFile {

// X-WR-CALNAME, else `fallbackTitle`, is every event's calendar title.
std::vector<LocalCalendarEvent> instances(const QByteArray& text, const QString& fallbackTitle, const QDateTime& from,
    const QDateTime& to, const Calendar& calendar);

} // namespace ICalendarFile
