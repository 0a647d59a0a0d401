#pragma once

#include "platform/linux/desktop/DesktopEntryIndex.h"

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>

// Names a window's application the way its launcher does: the process's sandbox and
// arguments and the window's class lead to a desktop entry, whose Name is the name users
// see; without one, the class, then the process name. Keeps the answers per process and
// class until the installed entries change.
class ApplicationNamer {
public:
    struct Window {
        std::optional<qint64> processIdentifier; // the host's process number
        QString instance; // WM_CLASS instance, or a Wayland app id
        QString className; // WM_CLASS class
    };

    struct Name {
        std::optional<QString> displayName;
        std::optional<QString> desktopId; // the entry that gave the name
        std::optional<QString> sandboxId; // Flatpak id or "<snap>_<app>"

        friend bool operator==(const Name&, const Name&) = default;
    };

    explicit ApplicationNamer(
        DesktopEntryIndex index = DesktopEntryIndex(), QString procRoot = QStringLiteral("/proc"));

    Name name(const Window& window);

    DesktopEntryIndex& index() { return m_index; }

private:
    DesktopEntryIndex m_index;
    QString m_procRoot;
    QHash<QString, Name> m_cache;
    int m_cachedBuild = -1;
};
