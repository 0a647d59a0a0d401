#pragma once

#include "core/calendar/LocalCalendarEvent.h"
#include "platform/linux/calendar/ICalendarFile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <future>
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
// when no source could be read). Parsed files, and refusals for what a file is (its kind, size or
// form), are kept until the file's size, time or inode changes. Each folder is listed, and each
// file read, on a thread of its own within its own bound, so one that is slow or hangs (a stalled
// mount, a huge tree) is given up on alone and the others are read and shown. A file or folder that
// ran out of time (which depends on the machine's load as much as on the source) is said slow and
// read again a minute later, then after a wait that doubles up to an hour; the day read says when.
// Only regular files are
// read (a FIFO or device is refused without waiting), and a read stops with a
// `LocalCalendarRefusal` past its bounds.
class ICalendarLocalCalendarReader : public LocalCalendarReading {
public:
    struct Hooks {
        std::function<QStringList()> sources; // the kept choice
        std::function<void(const QStringList&)> keepSources;
        // Asks the user for files or folders; none when they cancelled.
        std::function<void(std::function<void(std::optional<QStringList>)>)> choose;
        // The deadline of one folder's listing or one file's read given its bound, asked on that
        // listing's or read's own thread as it starts; absent: that many milliseconds from then.
        // Either is given up on once its bound has passed, wherever it hangs.
        std::function<QDeadlineTimer(int milliseconds)> deadline;
    };

    // The first wait before a read that ran out of time is tried again, and the longest.
    static constexpr qint64 firstSlowRetrySeconds = 60;
    static constexpr qint64 longestSlowRetrySeconds = 3600;

    using Bounds = ICalendarReadBounds;

    explicit ICalendarLocalCalendarReader(Hooks hooks, Bounds bounds = {});

    LocalCalendarAuthorization authorization() const override;
    void requestAccess(std::function<void(bool granted, bool failed)> done) override;
    // `on` is the moment of the read: its day is read, and a slow file's wait counts from it.
    DayRead dayRead(const QDateTime& on, const Calendar& calendar) override;

    // The desktop's own local calendar file when it exists (Evolution, GNOME Calendar).
    static std::optional<QString> desktopCalendarFile();

private:
    struct CachedFile {
        qint64 size = -1;
        qint64 modified = -1; // nanoseconds since the epoch
        quint64 inode = 0;

        std::shared_ptr<const ICalendarFile::Parsed> parsed;
        // A file refused for what it is (its kind, size or form) stays refused until it
        // changes, without being read again.
        std::optional<QString> refusal;
        // A read refused for time: said until `retryAt`, then the file is read again, even
        // unchanged; `retryWaitSeconds` is the wait that led there.
        std::optional<QDateTime> retryAt;
        qint64 retryWaitSeconds = 0;
    };

    // What one file's read gave: what is kept of the file, its events of the day, and its note.
    struct FileRead {
        CachedFile cached;
        std::vector<LocalCalendarEvent> events;
        std::optional<QString> note;
        bool failed = false;
    };
    // One file's read, on a thread of its own.
    struct FileTask {
        QString path;
        CachedFile previous;
        QDateTime on;
        QDateTime dayStart;
        QDateTime dayEnd;
        Calendar calendar;
        Bounds bounds;
        std::function<QDeadlineTimer(int milliseconds)> deadline;
        std::size_t instancesLeft = 0;
    };
    static FileRead readFile(const FileTask& task, const std::atomic_bool& stop);
    // A read given up on for time: said slow, and read again after its wait (the first, or
    // twice `lastWait`, up to the longest).
    static FileRead gaveUp(const FileTask& task);
    static void markSlow(CachedFile& cached, qint64 lastWait, const FileTask& task);
    static qint64 nextSlowWait(qint64 lastWait);

    // One folder's listing: its calendar files in order, or that it ran out of time.
    struct Listing {
        QStringList files;
        bool slow = false;
    };
    static Listing listFolder(const QString& folder, const QDeadlineTimer& deadline, const std::atomic_bool& stop);

    // What the worker's reads share; a read holds it weakly, so a reader gone ends it.
    struct State {
        std::mutex mutex;
        Bounds bounds;
        std::function<QDeadlineTimer(int milliseconds)> deadline;
        QHash<QString, CachedFile> parsed;
        // Reads given up on that have not returned yet (a stalled mount): none is started again
        // for the same file until they do.
        QHash<QString, std::shared_future<FileRead>> stalled;
        // Folders whose listing ran out of time, each with its wait and sentence (a `CachedFile`
        // without a file), and listings given up on that have not returned yet.
        QHash<QString, CachedFile> slowFolders;
        QHash<QString, std::shared_future<Listing>> stalledListings;
    };
    static LocalCalendarDay read(State& state, const QStringList& sources, const QDateTime& on,
        const Calendar& calendar, const std::atomic_bool& cancelled);

    Hooks m_hooks;
    std::shared_ptr<State> m_state;
};
