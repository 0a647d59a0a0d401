#include "app/calendar/DayPlanCalendarModel.h"

#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <limits>

QString DayPlanCalendarPanelState::failedMessage() const
{
    return refusal.isEmpty() ? QStringLiteral("暂时无法读取日历") : refusal;
}

DayPlanCalendarModel::DayPlanCalendarModel(std::shared_ptr<LocalCalendarReading> reader, Clock now,
    Calendar calendar, WatchedPaths watchedPaths, QObject* parent)
    : QObject(parent)
    , m_reader(std::move(reader))
    , m_now(std::move(now))
    , m_calendar(std::move(calendar))
    , m_watchedPaths(std::move(watchedPaths))
{
    m_state.kind = m_reader->authorization() == LocalCalendarAuthorization::notDetermined
        ? DayPlanCalendarPanelState::Kind::notConnected
        : DayPlanCalendarPanelState::Kind::loading;
    m_worker.setMaxThreadCount(1);
    m_retry.setSingleShot(true);
    QObject::connect(&m_retry, &QTimer::timeout, this, [this] { refresh(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { refresh(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { refresh(); });
    watch();
}

DayPlanCalendarModel::~DayPlanCalendarModel()
{
    if (m_job)
        m_job->cancelled = true;
    m_worker.waitForDone();
}

void DayPlanCalendarModel::setState(DayPlanCalendarPanelState state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void DayPlanCalendarModel::watch()
{
    if (!m_watchedPaths)
        return;
    QStringList wanted;
    for (const QString& path : m_watchedPaths()) {
        const QFileInfo info(path);
        if (info.exists())
            wanted << info.absoluteFilePath();
        // Editors replace a file on save, which ends a watch on the file itself.
        if (!info.isDir() && QFileInfo(info.absolutePath()).exists())
            wanted << info.absolutePath();
    }
    wanted.removeDuplicates();
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : watched) {
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    }
    for (const QString& path : wanted) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}

void DayPlanCalendarModel::refresh()
{
    watch();
    const auto authorization = m_reader->authorization();
    if (authorization != LocalCalendarAuthorization::fullAccess && m_job) {
        m_job->cancelled = true;
        m_job.reset();
        m_readAgain = false;
    }
    switch (authorization) {
    case LocalCalendarAuthorization::notDetermined:
        setState({ DayPlanCalendarPanelState::Kind::notConnected, {} });
        return;
    case LocalCalendarAuthorization::noAccess:
        setState({ DayPlanCalendarPanelState::Kind::unavailable, {} });
        return;
    case LocalCalendarAuthorization::fullAccess:
        break;
    }
    setState({ DayPlanCalendarPanelState::Kind::loading, {} });
    if (m_job) {
        m_readAgain = true;
        return;
    }
    startRead();
}

void DayPlanCalendarModel::startRead()
{
    LocalCalendarReading::DayRead read;
    try {
        read = m_reader->dayRead(m_now(), m_calendar);
    } catch (...) {
        setState({ DayPlanCalendarPanelState::Kind::failed, {} });
        return;
    }
    auto job = std::make_shared<Job>();
    m_job = job;
    // The destructor waits for the worker, so `this` outlives the posted answer's sending.
    m_worker.start([this, job, read = std::move(read)] {
        DayPlanCalendarPanelState outcome { DayPlanCalendarPanelState::Kind::failed, {} };
        std::optional<QDateTime> readAgainAt;
        try {
            LocalCalendarDay day = read(job->cancelled);
            outcome = {};
            outcome.kind = day.events.empty() ? DayPlanCalendarPanelState::Kind::empty
                                              : DayPlanCalendarPanelState::Kind::events;
            outcome.events = std::move(day.events);
            outcome.notes = std::move(day.notes);
            readAgainAt = day.readAgainAt;
        } catch (const LocalCalendarRefusal& refusal) {
            outcome.refusal = refusal.sentence;
            readAgainAt = refusal.readAgainAt;
        } catch (...) {
        }
        QMetaObject::invokeMethod(
            this,
            [this, job, outcome = std::move(outcome), readAgainAt]() mutable {
                finishRead(job, std::move(outcome), readAgainAt);
            },
            Qt::QueuedConnection);
    });
}

void DayPlanCalendarModel::finishRead(
    const std::shared_ptr<Job>& job, DayPlanCalendarPanelState outcome, std::optional<QDateTime> readAgainAt)
{
    if (job != m_job)
        return;
    m_job.reset();
    if (readAgainAt)
        m_retry.start(int(std::clamp<qint64>(m_now().msecsTo(*readAgainAt), 0, std::numeric_limits<int>::max())));
    else
        m_retry.stop();
    if (m_readAgain) {
        m_readAgain = false;
        refresh();
        return;
    }
    setState(std::move(outcome));
}

void DayPlanCalendarModel::connectCalendar()
{
    setState({ DayPlanCalendarPanelState::Kind::loading, {} });
    QPointer<DayPlanCalendarModel> self(this);
    m_reader->requestAccess([self](bool granted, bool failed) {
        if (!self)
            return;
        if (granted) {
            self->refresh();
            return;
        }
        const auto authorization = self->m_reader->authorization();
        if (failed) {
            self->setState({ authorization == LocalCalendarAuthorization::noAccess
                    ? DayPlanCalendarPanelState::Kind::unavailable
                    : DayPlanCalendarPanelState::Kind::failed,
                {} });
            return;
        }
        // A chooser closed without a choice leaves the calendar unconnected.
        self->setState({ authorization == LocalCalendarAuthorization::notDetermined
                ? DayPlanCalendarPanelState::Kind::notConnected
                : DayPlanCalendarPanelState::Kind::unavailable,
            {} });
    });
}
