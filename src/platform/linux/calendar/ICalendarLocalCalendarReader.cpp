#include "platform/linux/calendar/ICalendarLocalCalendarReader.h"

#include "core/planning/CalendarSteps.h"
#include "platform/linux/calendar/ICalendarFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

ICalendarLocalCalendarReader::ICalendarLocalCalendarReader(Hooks hooks)
    : m_hooks(std::move(hooks))
{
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
    QStringList files;
    for (const QString& source : m_hooks.sources ? m_hooks.sources() : QStringList()) {
        const QFileInfo info(source);
        if (!info.isDir()) {
            files << info.absoluteFilePath();
            continue;
        }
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

std::vector<LocalCalendarEvent> ICalendarLocalCalendarReader::events(
    const QDateTime& on, const Calendar& calendar)
{
    const QDateTime dayStart = calendar.startOfDay(on);
    const auto dayEnd = CalendarSteps::addingDays(calendar, 1, dayStart);
    if (!dayEnd)
        return {};
    std::vector<LocalCalendarEvent> all;
    QHash<QString, CachedFile> kept;
    for (const QString& path : calendarFiles()) {
        const QFileInfo info(path);
        CachedFile cached = m_parsed.value(path);
        // A file is parsed again only when its size or time changed.
        if (!cached.parsed || cached.size != info.size() || cached.modified != info.lastModified()) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error("calendar file cannot be read");
            cached.size = info.size();
            cached.modified = info.lastModified();
            cached.parsed
                = std::make_shared<const ICalendarFile::Parsed>(file.readAll(), info.completeBaseName());
        }
        kept.insert(path, cached);
        auto found = cached.parsed->instances(dayStart, *dayEnd, calendar);
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    m_parsed = std::move(kept);
    return DayPlanCalendarProjection::events(all, on, calendar);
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
