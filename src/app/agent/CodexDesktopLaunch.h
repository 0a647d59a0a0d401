#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

// Decides whether a hook process was started from inside the agent's desktop application
// rather than from a shell or a terminal: the launcher's desktop file first, then a walk of
// at most 8 ancestors through /proc.
namespace CodexDesktopLaunch {

inline constexpr int ancestorLimit = 8;

// The shells and terminal programs a walk stops at (last path component of the exe).
bool isShellOrTerminal(const QString& executableName);

// What the walk needs of one process; tests replace it.
struct ProcessTable {
    // The parent from /proc/<pid>/stat (the field after the last ")"); none when unreadable.
    std::function<std::optional<long>(long pid)> parentOf;
    // The target of /proc/<pid>/exe with " (deleted)" stripped; none when unreadable.
    std::function<std::optional<QString>(long pid)> executableOf;
    static ProcessTable live();
};

// The desktop entry's TryExec (else the first word of Exec), found through PATH when it
// names no folder, with links resolved; none when the entry is not found.
std::optional<QString> applicationExecutable(
    const QString& desktopEntryID, const QStringList& dataFolders, const QStringList& pathFolders);
// The XDG data folders in lookup order (data home first).
QStringList dataFolders();

// Whether a process whose executable is `executable` belongs to the application: it lies
// in the application's folder, or, when that folder is a shared one like /usr/bin, is the
// application's executable itself.
bool belongsToApplication(const QString& executable, const QString& applicationExecutable);

// `environment` holds GIO_LAUNCHED_DESKTOP_FILE when the launcher set it.
bool isDesktopProcess(const std::map<QString, QString>& environment, long parentPid,
    const std::optional<QString>& desktopEntryID, const std::optional<QString>& applicationExecutable,
    const ProcessTable& processes);

} // namespace CodexDesktopLaunch
