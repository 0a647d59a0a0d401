#include "app/calendar/DayPlanCalendarModel.h"

#include <QFileInfo>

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
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { refresh(); });
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { refresh(); });
    watch();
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
    switch (m_reader->authorization()) {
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
    try {
        auto events = m_reader->events(m_now(), m_calendar);
        if (events.empty())
            setState({ DayPlanCalendarPanelState::Kind::empty, {} });
        else
            setState({ DayPlanCalendarPanelState::Kind::events, std::move(events) });
    } catch (...) {
        setState({ DayPlanCalendarPanelState::Kind::failed, {} });
    }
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
