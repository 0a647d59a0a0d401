#include "platform/linux/calendar/ICalendarLocalCalendarReader.h"

#include "core/planning/CalendarSteps.h"
#include "platform/linux/calendar/ICalendarFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ICalendarLocalCalendarReader::ICalendarLocalCalendarReader(Hooks hooks, Bounds bounds)
    : m_hooks(std::move(hooks))
    , m_state(std::make_shared<State>())
{
    m_state->bounds = bounds;
    m_state->deadline = m_hooks.deadline;
}

LocalCalendarAuthorization ICalendarLocalCalendarReader::authorization() const
{
    const QStringList sources = m_hooks.sources ? m_hooks.sources() : QStringList();
    if (sources.isEmpty())
        return LocalCalendarAuthorization::notDetermined;
    int present = 0;
    int readable = 0;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (!info.exists())
            continue;
        ++present;
        if (info.isReadable() && (!info.isDir() || info.isExecutable()))
            ++readable;
    }
    return present > 0 && readable == 0 ? LocalCalendarAuthorization::noAccess
                                        : LocalCalendarAuthorization::fullAccess;
}

void ICalendarLocalCalendarReader::requestAccess(std::function<void(bool granted, bool failed)> done)
{
    if (!m_hooks.choose) {
        done(false, true);
        return;
    }
    m_hooks.choose([this, done = std::move(done)](std::optional<QStringList> chosen) {
        if (!chosen || chosen->isEmpty()) {
            done(false, false);
            return;
        }
        if (m_hooks.keepSources)
            m_hooks.keepSources(*chosen);
        done(authorization() == LocalCalendarAuthorization::fullAccess, false);
    });
}

ICalendarLocalCalendarReader::Listing ICalendarLocalCalendarReader::listFolder(
    const QString& folder, const QDeadlineTimer& deadline, const std::atomic_bool& stop)
{
    Listing listing;
    // Regular files only: FIFOs, sockets and devices are system entries, left out here.
    QDirIterator it(folder, { QStringLiteral("*.ics") }, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // A huge tree stops at its bound.
        if (stop.load() || deadline.hasExpired()) {
            listing.files.clear();
            listing.slow = true;
            return listing;
        }
        listing.files << it.next();
    }
    listing.files.sort();
    return listing;
}

namespace {

struct FileCloser {
    int fd;
    ~FileCloser() { ::close(fd); }
};

// The bytes of a regular file of at most `maximumBytes`; opened without blocking, so a FIFO or
// a device never holds the read, and checked with fstat before anything is read.
QByteArray readRegularFile(const QString& path, qint64 maximumBytes, qint64& size, qint64& modified, quint64& inode)
{
    const QString name = QFileInfo(path).fileName();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw std::runtime_error("calendar file cannot be read");
    const FileCloser closer { fd };
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw std::runtime_error("calendar file cannot be read");
    size = status.st_size;
    modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    inode = quint64(status.st_ino);
    if (!S_ISREG(status.st_mode))
        throw LocalCalendarRefusal(QStringLiteral("“%1”不是普通的日历文件，没有读取。").arg(name));
    const auto tooLarge = [&] {
        return LocalCalendarRefusal(QStringLiteral("日历文件“%1”超过 %2 MB，没有读取。")
                .arg(name)
                .arg(maximumBytes / (1024 * 1024)));
    };
    if (status.st_size > maximumBytes)
        throw tooLarge();
    QByteArray data;
    data.resize(qsizetype(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == data.size()) {
            // The file grew while it was read.
            if (data.size() > maximumBytes)
                throw tooLarge();
            data.resize(std::min<qsizetype>(data.size() * 2, maximumBytes + 1));
        }
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw std::runtime_error("calendar file cannot be read");
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    return data;
}

} // namespace

LocalCalendarReading::DayRead ICalendarLocalCalendarReader::dayRead(const QDateTime& on, const Calendar& calendar)
{
    std::weak_ptr<State> state = m_state;
    return [state, sources = m_hooks.sources ? m_hooks.sources() : QStringList(), on, calendar](
               const std::atomic_bool& cancelled) {
        const std::shared_ptr<State> kept = state.lock();
        if (!kept)
            throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
        return read(*kept, sources, on, calendar, cancelled);
    };
}

namespace {

constexpr int givingUpGraceMilliseconds = 1000;

// "5 秒" never breaks between the number and its unit.
QString slowSentence(const QString& name, int milliseconds)
{
    return QStringLiteral("日历文件“%1”这次没能在 %2\u00A0秒内读完，没有读取；稍后会再试。").arg(name).arg(milliseconds / 1000.0);
}

QString slowFolderSentence(const QString& name, int milliseconds)
{
    return QStringLiteral("日历文件夹“%1”这次没能在 %2\u00A0秒内读完，没有读取；稍后会再试。").arg(name).arg(milliseconds / 1000.0);
}

// Runs `work` on a thread of its own, which may hang where no bound reaches (a stalled mount).
template <typename Result, typename Work>
std::shared_future<Result> startedAlone(Work work, const std::shared_ptr<std::atomic_bool>& stop)
{
    auto promise = std::make_shared<std::promise<Result>>();
    std::shared_future<Result> done = promise->get_future().share();
    std::thread([work = std::move(work), stop, promise] {
        try {
            promise->set_value(work(*stop));
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    }).detach();
    return done;
}

template <typename Result>
bool isReady(const std::shared_future<Result>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

enum class Waited { done, gaveUp, cancelled };

// Work that stops itself at its bound says why; work that hangs is given up on a moment later.
template <typename Result>
Waited waitedWithin(const std::shared_future<Result>& done, int milliseconds, const std::atomic_bool& cancelled)
{
    const QDeadlineTimer bound(milliseconds + givingUpGraceMilliseconds);
    while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        if (cancelled.load())
            return Waited::cancelled;
        if (bound.hasExpired())
            break;
    }
    return isReady(done) ? Waited::done : Waited::gaveUp;
}

} // namespace

qint64 ICalendarLocalCalendarReader::nextSlowWait(qint64 lastWait)
{
    return lastWait == 0 ? firstSlowRetrySeconds : std::min(lastWait * 2, longestSlowRetrySeconds);
}

void ICalendarLocalCalendarReader::markSlow(CachedFile& cached, qint64 lastWait, const FileTask& task)
{
    cached.parsed.reset();
    cached.retryWaitSeconds = nextSlowWait(lastWait);
    cached.retryAt = task.on.addSecs(cached.retryWaitSeconds);
    cached.refusal = slowSentence(QFileInfo(task.path).fileName(), task.bounds.timeMilliseconds);
}

ICalendarLocalCalendarReader::FileRead ICalendarLocalCalendarReader::gaveUp(const FileTask& task)
{
    FileRead given;
    given.cached = task.previous;
    CachedFile& cached = given.cached;
    // Still within the wait of an earlier slow read: that wait holds.
    if (!(cached.retryAt && task.on < *cached.retryAt && cached.refusal))
        markSlow(cached, cached.retryAt ? cached.retryWaitSeconds : 0, task);
    given.note = cached.refusal;
    given.failed = true;
    return given;
}

ICalendarLocalCalendarReader::FileRead ICalendarLocalCalendarReader::readFile(const FileTask& task, const std::atomic_bool& stop)
{
    const QString& path = task.path;
    const QString name = QFileInfo(path).fileName();
    ICalendarFile::Limits limits;
    limits.deadline = task.deadline ? task.deadline(task.bounds.timeMilliseconds)
                                    : QDeadlineTimer(task.bounds.timeMilliseconds);
    limits.cancelled = &stop;
    FileRead result;
    CachedFile cached = task.previous;
    struct stat status {};
    const QByteArray encoded = QFile::encodeName(path);
    // A file is read again only when its size, time or inode changed (stat never opens it).
    const bool unchanged = (cached.parsed || cached.refusal) && ::stat(encoded.constData(), &status) == 0
        && S_ISREG(status.st_mode) && cached.size == status.st_size && cached.inode == quint64(status.st_ino)
        && cached.modified == qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    // A read that ran out of time is tried again once its wait is over.
    const bool retrying = unchanged && cached.retryAt && task.on >= *cached.retryAt;
    try {
        if (!unchanged || retrying) {
            const qint64 lastWait = retrying ? cached.retryWaitSeconds : 0;
            cached = {};
            const auto refuse = [&](QString sentence) {
                cached.refusal = sentence;
                result.cached = cached;
                throw LocalCalendarRefusal(std::move(sentence));
            };
            try {
                const QByteArray data = readRegularFile(path, task.bounds.fileBytes, cached.size, cached.modified, cached.inode);
                cached.parsed = std::make_shared<const ICalendarFile::Parsed>(data, QFileInfo(path).completeBaseName(), limits);
            } catch (const LocalCalendarRefusal& refusal) {
                refuse(refusal.sentence);
            } catch (const ICalendarFormatError&) {
                refuse(QStringLiteral("“%1”不是有效的日历文件，没有读取。").arg(name));
            } catch (const ICalendarBoundError& error) {
                if (error.bound != ICalendarBoundError::Bound::time)
                    throw;
                // Slow this time, which a busy machine makes as much as the file.
                markSlow(cached, lastWait, task);
                refuse(*cached.refusal);
            }
        }
        result.cached = cached;
        if (cached.refusal)
            throw LocalCalendarRefusal(*cached.refusal);
        limits.maximumInstances = task.instancesLeft;
        std::size_t unreadable = 0;
        limits.unreadableEvents = &unreadable;
        try {
            if (limits.deadline.hasExpired())
                throw ICalendarBoundError(ICalendarBoundError::Bound::time);
            result.events = cached.parsed->instances(task.dayStart, task.dayEnd, task.calendar, limits);
        } catch (const ICalendarBoundError& error) {
            switch (error.bound) {
            case ICalendarBoundError::Bound::instances:
                throw LocalCalendarRefusal(
                    QStringLiteral("日历今天的事件超过 %1 个（“%2”），没有读取。").arg(task.bounds.dayInstances).arg(name));
            case ICalendarBoundError::Bound::time:
                throw LocalCalendarRefusal(QStringLiteral("日历文件“%1”的重复规则展开太久，没有读取。").arg(name));
            case ICalendarBoundError::Bound::cancelled:
                throw;
            }
        }
        if (unreadable > 0)
            result.note = QStringLiteral("日历文件“%1”中有 %2 个事件的时间无法读取，没有显示。").arg(name).arg(unreadable);
    } catch (const LocalCalendarRefusal& refusal) {
        result.events.clear();
        result.note = refusal.sentence;
        result.failed = true;
    } catch (const ICalendarBoundError&) {
        throw;
    } catch (const std::exception&) {
        result.events.clear();
        result.note = QStringLiteral("日历文件“%1”无法读取。").arg(name);
        result.failed = true;
    }
    return result;
}

LocalCalendarDay ICalendarLocalCalendarReader::read(State& state, const QStringList& sources,
    const QDateTime& on, const Calendar& calendar, const std::atomic_bool& cancelled)
{
    const QDateTime dayStart = calendar.startOfDay(on);
    const auto dayEnd = CalendarSteps::addingDays(calendar, 1, dayStart);
    if (!dayEnd)
        return {};
    const std::lock_guard lock(state.mutex);
    std::vector<LocalCalendarEvent> all;
    std::vector<QString> notes;
    QHash<QString, CachedFile> kept;
    QHash<QString, CachedFile> keptSlowFolders;
    std::optional<QDateTime> readAgainAt;
    const auto readAgainBy = [&](const CachedFile& cached) {
        if (cached.retryAt && cached.refusal && (!readAgainAt || *cached.retryAt < *readAgainAt))
            readAgainAt = cached.retryAt;
    };
    qsizetype readSources = 0;
    qsizetype failedSources = 0;
    const auto throwIfCancelled = [&] {
        if (cancelled.load())
            throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
    };

    // A folder's calendar files; none when its listing ran out of time, which is then said.
    const auto folderFiles = [&](const QString& folder) -> QStringList {
        const std::optional<CachedFile> slow
            = state.slowFolders.contains(folder) ? std::optional(state.slowFolders.value(folder)) : std::nullopt;
        const auto saySlow = [&](const CachedFile& cached) {
            keptSlowFolders.insert(folder, cached);
            readAgainBy(cached);
            notes.push_back(*cached.refusal);
            ++readSources;
            ++failedSources;
            return QStringList();
        };
        const auto markSlowFolder = [&] {
            CachedFile cached;
            cached.retryWaitSeconds = nextSlowWait(slow ? slow->retryWaitSeconds : 0);
            cached.retryAt = on.addSecs(cached.retryWaitSeconds);
            const QString name = QFileInfo(QDir::cleanPath(folder)).fileName();
            cached.refusal = slowFolderSentence(name.isEmpty() ? folder : name, state.bounds.timeMilliseconds);
            return saySlow(cached);
        };
        // Within the wait of a listing that ran out of time, the folder is not listed again.
        if (slow && slow->retryAt && on < *slow->retryAt)
            return saySlow(*slow);
        const auto stalled = state.stalledListings.constFind(folder);
        if (stalled != state.stalledListings.cend() && !isReady(*stalled))
            return markSlowFolder(); // the listing given up on earlier still hangs: none beside it
        state.stalledListings.remove(folder);
        auto stop = std::make_shared<std::atomic_bool>(false);
        const int milliseconds = state.bounds.timeMilliseconds;
        const auto done = startedAlone<Listing>(
            [folder, milliseconds, deadline = state.deadline](const std::atomic_bool& stopped) {
                return listFolder(folder, deadline ? deadline(milliseconds) : QDeadlineTimer(milliseconds), stopped);
            },
            stop);
        switch (waitedWithin(done, milliseconds, cancelled)) {
        case Waited::cancelled:
            stop->store(true);
            state.stalledListings.insert(folder, done);
            throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
        case Waited::gaveUp:
            stop->store(true);
            state.stalledListings.insert(folder, done);
            return markSlowFolder();
        case Waited::done:
            break;
        }
        Listing listing = done.get();
        if (listing.slow)
            return markSlowFolder();
        return listing.files;
    };

    const auto readOne = [&](const QString& path) {
        throwIfCancelled();
        const FileTask task { path, state.parsed.value(path), on, dayStart, *dayEnd, calendar, state.bounds,
            state.deadline, state.bounds.dayInstances - std::min(all.size(), state.bounds.dayInstances) };
        FileRead result;
        const auto stalled = state.stalled.constFind(path);
        if (stalled != state.stalled.cend() && !isReady(*stalled)) {
            // The read given up on earlier still hangs: none is started beside it.
            result = gaveUp(task);
        } else {
            state.stalled.remove(path);
            auto stop = std::make_shared<std::atomic_bool>(false);
            const auto done = startedAlone<FileRead>(
                [task](const std::atomic_bool& stopped) { return readFile(task, stopped); }, stop);
            switch (waitedWithin(done, state.bounds.timeMilliseconds, cancelled)) {
            case Waited::cancelled:
                stop->store(true);
                state.stalled.insert(path, done);
                throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
            case Waited::gaveUp:
                stop->store(true);
                state.stalled.insert(path, done);
                result = gaveUp(task);
                break;
            case Waited::done:
                result = done.get();
                break;
            }
        }
        // Each source's failure is its own: it is said, and the other sources are still read.
        kept.insert(path, result.cached);
        readAgainBy(result.cached);
        all.insert(all.end(), std::make_move_iterator(result.events.begin()), std::make_move_iterator(result.events.end()));
        if (result.note)
            notes.push_back(*result.note);
        ++readSources;
        if (result.failed)
            ++failedSources;
    };

    for (const QString& source : sources) {
        throwIfCancelled();
        const QFileInfo info(source);
        if (!info.isDir()) {
            readOne(info.absoluteFilePath());
            continue;
        }
        for (const QString& path : folderFiles(info.absoluteFilePath()))
            readOne(path);
    }
    state.slowFolders = std::move(keptSlowFolders);
    state.parsed = std::move(kept);
    // No source could be read: the read fails, with every source's own sentence.
    if (failedSources > 0 && failedSources == readSources) {
        QStringList sentences;
        for (const QString& note : notes)
            sentences << note;
        LocalCalendarRefusal refusal(sentences.join(QLatin1Char('\n')));
        refusal.readAgainAt = readAgainAt;
        throw refusal;
    }
    LocalCalendarDay day { DayPlanCalendarProjection::events(all, on, calendar), std::move(notes) };
    day.readAgainAt = readAgainAt;
    return day;
}

std::optional<QString> ICalendarLocalCalendarReader::desktopCalendarFile()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& relative :
        { QStringLiteral("evolution/calendar/system/calendar.ics"), QStringLiteral("korganizer/std.ics") }) {
        const QString path = QDir(data).filePath(relative);
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}
