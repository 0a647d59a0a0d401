#pragma once

#include "core/calendar/LocalCalendarEvent.h"
#include "platform/linux/calendar/ICalendarFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

// What one day's read may cost. The instances are the panel's rows at most; the size keeps
// a parsed file to a few hundred megabytes of memory.
struct ICalendarReadBounds {
    qint64 fileBytes = 8 * 1024 * 1024;
    std::size_t dayInstances = 200;
    int timeMilliseconds = 5000;
};

// The local calendars as iCalendar files or folders of them that the user chose. Nothing
// chosen: not determined; every chosen source present but unreadable: no access. A source
// that vanished or holds a malformed file is said beside the others' events (and fails the read
// when no source could be read). Parsed files, and refusals, are kept until the file's size,
// time or inode changes. Only regular files are read (a FIFO or device is refused without
// waiting), and a read stops with a `LocalCalendarRefusal` past its bounds.
class ICalendarLocalCalendarReader : public LocalCalendarReading {
public:
    struct Hooks {
        std::function<QStringList()> sources; // the kept choice
        std::function<void(const QStringList&)> keepSources;
        // Asks the user for files or folders; none when they cancelled.
        std::function<void(std::function<void(std::optional<QStringList>)>)> choose;
    };

    using Bounds = ICalendarReadBounds;

    explicit ICalendarLocalCalendarReader(Hooks hooks, Bounds bounds = {});

    LocalCalendarAuthorization authorization() const override;
    void requestAccess(std::function<void(bool granted, bool failed)> done) override;
    DayRead dayRead(const QDateTime& on, const Calendar& calendar) override;

    // The .ics files the sources name now (a folder gives the files below it).
    QStringList calendarFiles() const;
    static QStringList calendarFiles(const QStringList& sources);
    // The desktop's own local calendar file when it exists (Evolution, GNOME Calendar).
    static std::optional<QString> desktopCalendarFile();

private:
    struct CachedFile {
        qint64 size = -1;
        qint64 modified = -1; // nanoseconds since the epoch
        quint64 inode = 0;

        std::shared_ptr<const ICalendarFile::Parsed> parsed;
        // A file refused for what it is (its size, its form, its parse time) stays refused
        // until it changes, without being read again.
        std::optional<QString> refusal;
    };

    // What the worker's reads share; a read holds it weakly, so a reader gone ends it.
    struct State {
        std::mutex mutex;
        Bounds bounds;
        QHash<QString, CachedFile> parsed;
    };
    static LocalCalendarDay read(State& state, const QStringList& sources, const QDateTime& on,
        const Calendar& calendar, const std::atomic_bool& cancelled);

    Hooks m_hooks;
    std::shared_ptr<State> m_state;
};
