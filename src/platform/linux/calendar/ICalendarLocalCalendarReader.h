#pragma once

#include "core/calendar/LocalCalendarEvent.h"
#include "platform/linux/calendar/ICalendarFile.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The local calendars as iCalendar files or folders of them that the user chose. Nothing
// chosen: not determined; every chosen source present but unreadable: no access. A source
// that vanished or holds a malformed file fails the read. Parsed files are kept until their
// size or time changes.
class ICalendarLocalCalendarReader : public LocalCalendarReading {
public:
    struct Hooks {
        std::function<QStringList()> sources; // the kept choice
        std::function<void(const QStringList&)> keepSources;
        // Asks the user for files or folders; none when they cancelled.
        std::function<void(std::function<void(std::optional<QStringList>)>)> choose;
    };

    explicit ICalendarLocalCalendarReader(Hooks hooks);

    LocalCalendarAuthorization authorization() const override;
    void requestAccess(std::function<void(bool granted, bool failed)> done) override;
    std::vector<LocalCalendarEvent> events(const QDateTime& on, const Calendar& calendar) override;

    // The .ics files the sources name now (a folder gives the files below it).
    QStringList calendarFiles() const;
    // The desktop's own local calendar file when it exists (Evolution, GNOME Calendar).
    static std::optional<QString> desktopCalendarFile();

private:
    struct CachedFile {
        qint64 size = -1;
        QDateTime modified;
        std::shared_ptr<const ICalendarFile::Parsed> parsed;
    };

    Hooks m_hooks;
    QHash<QString, CachedFile> m_parsed;
};
