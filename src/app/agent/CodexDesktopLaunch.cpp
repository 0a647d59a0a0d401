#include "app/agent/CodexDesktopLaunch.h"

#include "platform/linux/process/ProcFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <unistd.h>

namespace CodexDesktopLaunch {

namespace {

constexpr std::array<const char*, 14> shellsAndTerminals { "sh", "dash", "bash", "zsh", "fish",
    "gnome-terminal-server", "konsole", "xterm", "kitty", "alacritty", "foot", "wezterm-gui", "tilix",
    "xfce4-terminal" };

// Folders many unrelated programs share: there only the executable itself counts.
bool isSharedFolder(const QString& folder)
{
    static const QStringList shared { QStringLiteral("/bin"), QStringLiteral("/sbin"),
        QStringLiteral("/usr/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/bin"),
        QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/games"),
        QDir::homePath() + QStringLiteral("/.local/bin"), QDir::homePath() + QStringLiteral("/bin") };
    return shared.contains(folder) || folder == QStringLiteral("/");
}

QString firstWord(const QString& command)
{
    const QString text = command.trimmed();
    if (text.startsWith(u'"')) {
        const qsizetype close = text.indexOf(u'"', 1);
        return close > 0 ? text.mid(1, close - 1) : text.mid(1);
    }
    const qsizetype space = text.indexOf(u' ');
    return space < 0 ? text : text.left(space);
}

std::optional<QString> readEntryKey(const QString& path, const QString& key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text) || file.size() > 1024 * 1024)
        return std::nullopt;
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

} // namespace

bool isShellOrTerminal(const QString& executableName)
{
    for (const char* name : shellsAndTerminals) {
        if (executableName == QLatin1String(name))
            return true;
    }
    return false;
}

ProcessTable ProcessTable::live()
{
    ProcessTable table;
    table.parentOf = [](long pid) -> std::optional<long> {
        const auto parent = ProcFiles::parentOf(pid);
        return parent ? std::optional<long>(static_cast<long>(*parent)) : std::nullopt;
    };
    table.executableOf = [](long pid) { return ProcFiles::executableOf(pid); };
    return table;
}

QStringList dataFolders()
{
    QStringList folders;
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + QStringLiteral("/.local/share");
    folders << home;
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& folder : dirs.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders << folder;
    }
    folders << QStringLiteral("/var/lib/flatpak/exports/share") << QStringLiteral("/var/lib/snapd/desktop");
    return folders;
}

std::optional<QString> applicationExecutable(
    const QString& desktopEntryID, const QStringList& dataFolders, const QStringList& pathFolders)
{
    if (desktopEntryID.isEmpty() || desktopEntryID.contains(u'/'))
        return std::nullopt;
    for (const QString& folder : dataFolders) {
        const QString entry
            = folder + QStringLiteral("/applications/") + desktopEntryID + QStringLiteral(".desktop");
        if (!QFileInfo(entry).isFile())
            continue;
        std::optional<QString> program = readEntryKey(entry, QStringLiteral("TryExec"));
        if (!program || program->isEmpty()) {
            const std::optional<QString> exec = readEntryKey(entry, QStringLiteral("Exec"));
            if (exec)
                program = firstWord(*exec);
        }
        if (!program || program->isEmpty())
            return std::nullopt;
        QString path = *program;
        if (!path.contains(u'/')) {
            path.clear();
            for (const QString& bin : pathFolders) {
                const QFileInfo candidate(bin + u'/' + *program);
                if (candidate.isFile() && candidate.isExecutable()) {
                    path = candidate.absoluteFilePath();
                    break;
                }
            }
            if (path.isEmpty())
                return std::nullopt;
        }
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? path : canonical;
    }
    return std::nullopt;
}

bool belongsToApplication(const QString& executable, const QString& applicationExecutable)
{
    if (executable.isEmpty() || applicationExecutable.isEmpty())
        return false;
    if (executable == applicationExecutable)
        return true;
    const QString folder = QFileInfo(applicationExecutable).absolutePath();
    if (isSharedFolder(folder))
        return false;
    return executable.startsWith(folder + u'/');
}

bool isDesktopProcess(const std::map<QString, QString>& environment, long parentPid,
    const std::optional<QString>& desktopEntryID, const std::optional<QString>& applicationExecutable,
    const ProcessTable& processes)
{
    if (!desktopEntryID || desktopEntryID->isEmpty())
        return false;
    const auto launched = environment.find(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"));
    if (launched != environment.end()) {
        QString name = QFileInfo(launched->second).fileName();
        if (name.endsWith(QStringLiteral(".desktop")))
            name.chop(8);
        if (name == *desktopEntryID)
            return true;
    }
    long pid = parentPid;
    for (int examined = 0; examined < ancestorLimit; ++examined) {
        if (pid <= 1)
            return false;
        const std::optional<QString> executable
            = processes.executableOf ? processes.executableOf(pid) : std::nullopt;
        if (executable) {
            if (applicationExecutable && belongsToApplication(*executable, *applicationExecutable))
                return true;
            // A shell as the direct parent only ran the hook; further up it means a terminal.
            if (isShellOrTerminal(QFileInfo(*executable).fileName()) && examined > 0)
                return false;
        }
        const std::optional<long> parent = processes.parentOf ? processes.parentOf(pid) : std::nullopt;
        if (!parent)
            return false;
        pid = *parent;
    }
    return false;
}

} // namespace CodexDesktopLaunch
