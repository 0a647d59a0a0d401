#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

#include <functional>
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

// A source of local calendar events, used on the main thread.
class LocalCalendarReading {
public:
    virtual ~LocalCalendarReading() = default;
    virtual LocalCalendarAuthorization authorization() const = 0;
    // Asks the user; `done` hears whether access was granted, or `failed` when asking failed.
    virtual void requestAccess(std::function<void(bool granted, bool failed)> done) = 0;
    // The day's timed events in display order; throws when a source cannot be read.
    virtual std::vector<LocalCalendarEvent> events(const QDateTime& on, const Calendar& calendar) = 0;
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
