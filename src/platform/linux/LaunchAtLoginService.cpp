#include "platform/linux/LaunchAtLoginService.h"

#include "core/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace {

const QString entryName = QStringLiteral("pallamo.desktop");

// Quotes an argument of an Exec line as the desktop entry format asks.
QString quotedExec(const QString& path)
{
    QString escaped = path;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    escaped.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    escaped.replace(QLatin1Char('$'), QStringLiteral("\\$"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // A backslash is itself escaped once more by the string rules of the file.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool isHidden(const QByteArray& contents)
{
    bool inDesktopEntry = false;
    for (const QByteArray& rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            inDesktopEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inDesktopEntry)
            continue;
        const int equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (key == "Hidden" && value == "true")
            return true;
        if (key == "X-GNOME-Autostart-enabled" && value == "false")
            return true;
    }
    return false;
}

} // namespace

XdgAutostartLaunchAtLoginService::XdgAutostartLaunchAtLoginService(
    std::optional<QString> autostartFolder, std::optional<QString> executable)
    : m_folder(autostartFolder ? *autostartFolder : defaultAutostartFolder())
    , m_executable(std::move(executable))
{
}

QString XdgAutostartLaunchAtLoginService::defaultAutostartFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart");
}

QString XdgAutostartLaunchAtLoginService::entryPath() const
{
    return m_folder + QLatin1Char('/') + entryName;
}

LaunchAtLoginStatus XdgAutostartLaunchAtLoginService::status() const
{
    const QFileInfo folder(m_folder);
    QFile entry(entryPath());
    if (entry.exists()) {
        if (!entry.open(QIODevice::ReadOnly))
            return LaunchAtLoginStatus::unavailable;
        return isHidden(entry.readAll()) ? LaunchAtLoginStatus::disabled : LaunchAtLoginStatus::enabled;
    }
    if (folder.exists()) {
        if (!folder.isDir() || !folder.isWritable())
            return LaunchAtLoginStatus::unavailable;
        return LaunchAtLoginStatus::disabled;
    }
    // The folder would be made at registration: usable when its nearest existing parent is.
    QDir parent = folder.absoluteDir();
    while (!parent.exists() && !parent.isRoot())
        parent.setPath(QFileInfo(parent.absolutePath()).absolutePath());
    const QFileInfo parentInfo(parent.absolutePath());
    return parentInfo.isDir() && parentInfo.isWritable() ? LaunchAtLoginStatus::disabled
                                                         : LaunchAtLoginStatus::unavailable;
}

void XdgAutostartLaunchAtLoginService::registerItem()
{
    if (!QDir().mkpath(m_folder))
        throw std::runtime_error("无法创建自启动文件夹。");
    QString executable = m_executable.value_or(QCoreApplication::applicationFilePath());
    if (executable.isEmpty())
        throw std::runtime_error("找不到程序文件。");
    const QString contents = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Pallamo\n"
                                            "Exec=%1\n"
                                            "X-GNOME-Autostart-enabled=true\n"
                                            "Terminal=false\n")
                                 .arg(quotedExec(executable));
    const PrivateFiles::Written written = PrivateFiles::writeFile(entryPath(), contents.toUtf8(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (written.outcome == PrivateFiles::WriteOutcome::linked)
        throw std::runtime_error(PrivateFiles::linkedText(entryPath()).toStdString());
    if (!written)
        throw std::runtime_error(QStringLiteral("无法写入自启动项：%1").arg(written.error).toStdString());
}

void XdgAutostartLaunchAtLoginService::unregisterItem()
{
    if (PrivateFiles::isLink(entryPath()))
        throw std::runtime_error(PrivateFiles::linkedText(entryPath()).toStdString());
    QFile entry(entryPath());
    if (!entry.exists())
        return;
    if (!entry.remove())
        throw std::runtime_error(QStringLiteral("无法移除自启动项：%1").arg(entry.errorString()).toStdString());
}
