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

QStringList ICalendarLocalCalendarReader::calendarFiles() const
{
    return calendarFiles(m_hooks.sources ? m_hooks.sources() : QStringList());
}

QStringList ICalendarLocalCalendarReader::calendarFiles(const QStringList& sources)
{
    QStringList files;
    for (const QString& source : sources) {
        const QFileInfo info(source);
        if (!info.isDir()) {
            files << info.absoluteFilePath();
            continue;
        }
        // Regular files only: FIFOs, sockets and devices are system entries, left out here.
        QDirIterator it(info.absoluteFilePath(), { QStringLiteral("*.ics") }, QDir::Files | QDir::Readable,
            QDirIterator::Subdirectories);
        QStringList found;
        while (it.hasNext())
            found << it.next();
        found.sort();
        files << found;
    }
    return files;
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

} // namespace

void ICalendarLocalCalendarReader::markSlow(CachedFile& cached, qint64 lastWait, const FileTask& task)
{
    cached.parsed.reset();
    cached.retryWaitSeconds = lastWait == 0 ? firstSlowRetrySeconds : std::min(lastWait * 2, longestSlowRetrySeconds);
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
    std::optional<QDateTime> readAgainAt;
    const QStringList files = calendarFiles(sources);
    qsizetype failedFiles = 0;
    for (const QString& path : files) {
        if (cancelled.load())
            throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
        const FileTask task { path, state.parsed.value(path), on, dayStart, *dayEnd, calendar, state.bounds,
            state.deadline, state.bounds.dayInstances - std::min(all.size(), state.bounds.dayInstances) };
        FileRead result;
        const auto stalled = state.stalled.constFind(path);
        if (stalled != state.stalled.cend()
            && stalled->wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            // The read given up on earlier still hangs: none is started beside it.
            result = gaveUp(task);
        } else {
            state.stalled.remove(path);
            // Each file's read on a thread of its own, which may hang where no bound reaches
            // (a read from a stalled mount): it is given up on once its bound has passed.
            auto stop = std::make_shared<std::atomic_bool>(false);
            auto promise = std::make_shared<std::promise<FileRead>>();
            const std::shared_future<FileRead> done = promise->get_future().share();
            std::thread([task, stop, promise] {
                try {
                    promise->set_value(readFile(task, *stop));
                } catch (...) {
                    promise->set_exception(std::current_exception());
                }
            }).detach();
            // A read that stops itself at its bound says why; one that hangs is given up on a
            // moment later.
            const QDeadlineTimer bound(state.bounds.timeMilliseconds + givingUpGraceMilliseconds);
            while (done.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
                if (cancelled.load()) {
                    stop->store(true);
                    state.stalled.insert(path, done);
                    throw ICalendarBoundError(ICalendarBoundError::Bound::cancelled);
                }
                if (bound.hasExpired())
                    break;
            }
            if (done.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                result = done.get();
            } else {
                stop->store(true);
                state.stalled.insert(path, done);
                result = gaveUp(task);
            }
        }
        // Each source's failure is its own: it is said, and the other sources are still read.
        kept.insert(path, result.cached);
        if (result.cached.retryAt && result.cached.refusal && (!readAgainAt || *result.cached.retryAt < *readAgainAt))
            readAgainAt = result.cached.retryAt;
        all.insert(all.end(), std::make_move_iterator(result.events.begin()), std::make_move_iterator(result.events.end()));
        if (result.note)
            notes.push_back(*result.note);
        if (result.failed)
            ++failedFiles;
    }
    state.parsed = std::move(kept);
    // No source could be read: the read fails, with every source's own sentence.
    if (failedFiles > 0 && failedFiles == files.size()) {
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
