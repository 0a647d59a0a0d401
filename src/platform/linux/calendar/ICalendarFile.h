#pragma once

#include "core/Calendar.h"
#include "core/calendar/LocalCalendarEvent.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QString>

#include <atomic>
#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

// A text that is not an iCalendar calendar.
struct ICalendarFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An expansion stopped by one of its bounds.
struct ICalendarBoundError : std::runtime_error {
    enum class Bound { instances, time, cancelled };
    explicit ICalendarBoundError(Bound bound)
        : std::runtime_error("calendar expansion stopped")
        , bound(bound)
    {
    }
    Bound bound;
};

// The event instances of one iCalendar text (libical) that overlap a time range:
// recurrences expanded (EXDATE and changed instances honoured), TZID resolved through the
// text's own VTIMEZONE, else the zone database, floating times in `calendar`'s zone.
// All-day and cancelled instances are kept and marked. Throws ICalendarFormatError.
namespace ICalendarFile {

// What one expansion may spend: instances it may find, a deadline, and a flag that stops it.
// Passing one throws ICalendarBoundError.
struct Limits {
    std::size_t maximumInstances = std::numeric_limits<std::size_t>::max();
    QDeadlineTimer deadline { QDeadlineTimer::Forever };
    const std::atomic_bool* cancelled = nullptr;
    // Counts the events whose start cannot be read, which no expansion shows.
    std::size_t* unreadableEvents = nullptr;
};

// One parsed text, kept so that a file is parsed once until it changes.
class Parsed {
public:
    // Throws ICalendarFormatError, or ICalendarBoundError past the deadline or once
    // cancelled (the instance bound is not read here). X-WR-CALNAME, else `fallbackTitle`, is
    // every event's calendar title.
    Parsed(const QByteArray& text, const QString& fallbackTitle, const Limits& limits = {});
    ~Parsed();
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    std::vector<LocalCalendarEvent> instances(
        const QDateTime& from, const QDateTime& to, const Calendar& calendar, const Limits& limits = {}) const;

private:
    struct Data;
    std::unique_ptr<Data> m_data;
};

std::vector<LocalCalendarEvent> instances(const QByteArray& text, const QString& fallbackTitle,
    const QDateTime& from, const QDateTime& to, const Calendar& calendar, const Limits& limits = {});

} // namespace ICalendarFile
