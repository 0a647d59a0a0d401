#include "platform/linux/desktop/SchemeHandlers.h"

#include "platform/linux/desktop/DesktopEntryIndex.h"

#include <QDir>
#include <QFile>

namespace SchemeHandlers {

namespace {

QStringList environmentList(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return (value.isEmpty() ? fallback : value).split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString environmentPath(const char* name, const QString& fallback)
{
    const QString value = qEnvironmentVariable(name);
    return value.isEmpty() ? fallback : value;
}

} // namespace

QStringList mimeappsFiles()
{
    const QString home = QDir::homePath();
    QStringList files;
    const QString list = QStringLiteral("/mimeapps.list");
    files << environmentPath("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) + list;
    for (const QString& dir : environmentList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        files << dir + list;
    files << environmentPath("XDG_DATA_HOME", home + QStringLiteral("/.local/share")) + QStringLiteral("/applications")
            + list;
    for (const QString& dir : environmentList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        files << dir + QStringLiteral("/applications") + list;
    return files;
}

QStringList namedHandlers(const QString& mimeappsText, const QString& mimeType)
{
    QStringList ids;
    bool inGroup = false;
    for (QStringView line : QStringView(mimeappsText).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Default Applications]") || line == QLatin1String("[Added Associations]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals <= 0 || line.left(equals).trimmed().compare(mimeType, Qt::CaseInsensitive) != 0)
            continue;
        for (QStringView id : line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!id.trimmed().isEmpty())
                ids << id.trimmed().toString();
    }
    return ids;
}

bool hasHandler(const QString& scheme, DesktopEntryIndex& index, const QStringList& mimeapps)
{
    if (scheme.isEmpty())
        return false;
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    if (index.hasHandler(mimeType))
        return true;
    for (const QString& path : mimeapps) {
        QFile file(path);
        // A mimeapps.list is small; anything huge is not one.
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
            continue;
        if (!namedHandlers(QString::fromUtf8(file.readAll()), mimeType).isEmpty())
            return true;
    }
    return false;
}

std::optional<DesktopEntry> handler(const QString& scheme, DesktopEntryIndex& index, const QStringList& mimeapps)
{
    if (scheme.isEmpty())
        return std::nullopt;
    const QString mimeType = QStringLiteral("x-scheme-handler/") + scheme.toLower();
    for (const QString& path : mimeapps) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() > 1024 * 1024)
            continue;
        for (const QString& id : namedHandlers(QString::fromUtf8(file.readAll()), mimeType)) {
            if (std::optional<DesktopEntry> named = index.entry(id))
                return named;
        }
    }
    return index.firstHandler(mimeType);
}

} // namespace SchemeHandlers
