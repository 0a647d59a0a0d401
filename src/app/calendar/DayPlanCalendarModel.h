#pragma once

#include "core/Calendar.h"
#include "core/calendar/LocalCalendarEvent.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

// What the calendar panel shows.
struct DayPlanCalendarPanelState {
    enum class Kind { events, notConnected, loading, empty, unavailable, failed };
    Kind kind = Kind::notConnected;
    std::vector<LocalCalendarEvent> events; // only for `events`, never empty there

    friend bool operator==(const DayPlanCalendarPanelState&, const DayPlanCalendarPanelState&) = default;
};

// Reads today's events through a reader and publishes one state; refreshes when the watched
// calendar files change. Main thread only.
class DayPlanCalendarModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The files and folders to watch for changes (the reader's sources).
    using WatchedPaths = std::function<QStringList()>;

    DayPlanCalendarModel(std::shared_ptr<LocalCalendarReading> reader, Clock now, Calendar calendar,
        WatchedPaths watchedPaths = {}, QObject* parent = nullptr);

    const DayPlanCalendarPanelState& state() const { return m_state; }
    void refresh();
    // Asks the reader for access; `loading` until it answers.
    void connectCalendar();

Q_SIGNALS:
    void stateChanged();

private:
    void setState(DayPlanCalendarPanelState state);
    void watch();

    std::shared_ptr<LocalCalendarReading> m_reader;
    Clock m_now;
    Calendar m_calendar;
    WatchedPaths m_watchedPaths;
    QFileSystemWatcher m_watcher;
    DayPlanCalendarPanelState m_state;
};
