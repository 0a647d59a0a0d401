#pragma once

#include "core/Calendar.h"
#include "core/calendar/LocalCalendarEvent.h"

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QTimer>
#include <QObject>
#include <QPointer>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// What the calendar panel shows.
struct DayPlanCalendarPanelState {
    enum class Kind { events, notConnected, loading, empty, unavailable, failed };
    Kind kind = Kind::notConnected;
    std::vector<LocalCalendarEvent> events; // only for `events`, never empty there
    QString refusal; // only for `failed`: why a source was refused, in plain words
    // For `events` and `empty`: a sentence for each source that could not be read, or not wholly.
    std::vector<QString> notes;

    // The failed state's message: the refusal, else the general one.
    QString failedMessage() const;

    friend bool operator==(const DayPlanCalendarPanelState&, const DayPlanCalendarPanelState&) = default;
};

// Reads today's events through a reader and publishes one state; refreshes when the watched
// calendar files change. The model lives on the main thread; the read itself runs on a worker
// of its own, so a slow or hostile file never holds the window. Refreshes while a read runs
// are folded into one read after it.
class DayPlanCalendarModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    // The files and folders to watch for changes (the reader's sources).
    using WatchedPaths = std::function<QStringList()>;

    DayPlanCalendarModel(std::shared_ptr<LocalCalendarReading> reader, Clock now, Calendar calendar,
        WatchedPaths watchedPaths = {}, QObject* parent = nullptr);
    // Stops a running read and waits for its worker.
    ~DayPlanCalendarModel() override;

    const DayPlanCalendarPanelState& state() const { return m_state; }
    // Starts a read (`loading` until it ends); a read already running is followed by one more.
    void refresh();
    // Whether a read is running or waiting to run.
    bool isReading() const { return m_job != nullptr; }
    // Asks the reader for access; `loading` until it answers.
    void connectCalendar();

Q_SIGNALS:
    void stateChanged();

private:
    struct Job {
        std::atomic_bool cancelled { false };
    };

    void setState(DayPlanCalendarPanelState state);
    void watch();
    void startRead();
    void finishRead(const std::shared_ptr<Job>& job, DayPlanCalendarPanelState outcome,
        std::optional<QDateTime> readAgainAt);

    std::shared_ptr<LocalCalendarReading> m_reader;
    Clock m_now;
    Calendar m_calendar;
    WatchedPaths m_watchedPaths;
    QFileSystemWatcher m_watcher;
    DayPlanCalendarPanelState m_state;
    std::shared_ptr<Job> m_job;
    bool m_readAgain = false;
    // A file given up on for time: the day is read again once its wait is over, while the
    // model lives (the panel is open), not only at the next show.
    QTimer m_retry;
    QThreadPool m_worker;
};
