#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

enum class LocalCalendarAuthorization { notDetermined, fullAccess, noAccess };

// One event instance of the user's local calendars.
struct LocalCalendarEvent {
    QString id; // "<UID>|<seconds since 2001-01-01 of the instance start>"
    QString title;
    QDateTime startDate;
    QDateTime endDate;
    QString calendarTitle;
    bool isAllDay = false;
    bool isCancelled = false;

    friend bool operator==(const LocalCalendarEvent&, const LocalCalendarEvent&) = default;
};

// A calendar source the reader refused to read because it passed a bound or is not a regular
// file; `sentence` says so in plain words for the panel.
struct LocalCalendarRefusal : std::runtime_error {
    explicit LocalCalendarRefusal(QString sentence)
        : std::runtime_error(sentence.toStdString())
        , sentence(std::move(sentence))
    {
    }
    QString sentence;
    // A file given up on for time this read is read again from then on.
    std::optional<QDateTime> readAgainAt;
};

// One day's read: its events, and a sentence for each source that could not be read or not
// wholly (the others' events are still there).
struct LocalCalendarDay {
    std::vector<LocalCalendarEvent> events;
    std::vector<QString> notes;
    // A file given up on for time is read again from then on, with the day read again.
    std::optional<QDateTime> readAgainAt;
};

// A source of local calendar events, used on the main thread; only the prepared day read runs
// on a worker thread.
class LocalCalendarReading {
public:
    // Reads one day; runs on any thread, one at a time per reader, and stops early (throwing)
    // once `cancelled` is set. Throws when no source can be read.
    using DayRead = std::function<LocalCalendarDay(const std::atomic_bool& cancelled)>;

    virtual ~LocalCalendarReading() = default;
    virtual LocalCalendarAuthorization authorization() const = 0;
    // Asks the user; `done` hears whether access was granted, or `failed` when asking failed.
    virtual void requestAccess(std::function<void(bool granted, bool failed)> done) = 0;
    // Takes what the read needs from the main thread: the day's timed events in display order.
    virtual DayRead dayRead(const QDateTime& on, const Calendar& calendar) = 0;

    // The day read run at once on the calling thread.
    std::vector<LocalCalendarEvent> events(const QDateTime& on, const Calendar& calendar)
    {
        const std::atomic_bool never { false };
        return dayRead(on, calendar)(never).events;
    }
};

// The timed events of one day, clipped to it and ordered.
namespace DayPlanCalendarProjection {

// Drops all-day, cancelled and empty events and those outside the day; clips the rest to
// the day and sorts by start, end, then title (digits by value).
std::vector<LocalCalendarEvent> events(
    const std::vector<LocalCalendarEvent>& from, const QDateTime& on, const Calendar& calendar);
// "09:30–10:15" in the calendar's zone.
QString timeRange(const LocalCalendarEvent& event, const Calendar& calendar);
// The instance part of an event id: seconds since 2001-01-01 as the shortest text that
// reads back to the same number, always with a fraction ("757382400.0").
QString referenceSecondsText(const QDateTime& start);

} // namespace DayPlanCalendarProjection
