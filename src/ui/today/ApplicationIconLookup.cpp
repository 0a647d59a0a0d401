#include "ui/today/ApplicationIconLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <optional>

namespace ApplicationIconLookup {

namespace {

struct DesktopEntryIndex {
    QHash<QString, QString> iconByDesktopID; // lower-case desktop id -> Icon
    QHash<QString, QString> iconByWMClass; // lower-case StartupWMClass -> Icon
};

std::optional<DesktopEntryIndex>& cachedIndex()
{
    static std::optional<DesktopEntryIndex> index;
    return index;
}

void readEntry(const QString& path, const QString& desktopID, DesktopEntryIndex& index)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QString icon;
    QString wmClass;
    bool inMainGroup = false;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        if (line.startsWith(QLatin1String("Icon=")))
            icon = line.mid(5).trimmed();
        else if (line.startsWith(QLatin1String("StartupWMClass=")))
            wmClass = line.mid(15).trimmed();
    }
    if (icon.isEmpty())
        return;
    if (!index.iconByDesktopID.contains(desktopID.toLower()))
        index.iconByDesktopID.insert(desktopID.toLower(), icon);
    if (!wmClass.isEmpty() && !index.iconByWMClass.contains(wmClass.toLower()))
        index.iconByWMClass.insert(wmClass.toLower(), icon);
}

const DesktopEntryIndex& index()
{
    auto& cached = cachedIndex();
    if (cached)
        return *cached;
    cached.emplace();
    // Earlier folders win: the first data folder that holds an id decides it.
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDir dir(folder);
        if (!dir.exists())
            continue;
        const auto entries = dir.entryInfoList({ QStringLiteral("*.desktop") }, QDir::Files | QDir::Readable);
        for (const QFileInfo& info : entries)
            readEntry(info.absoluteFilePath(), info.completeBaseName(), *cached);
    }
    return *cached;
}

QIcon iconFromEntryValue(const QString& value)
{
    if (QFileInfo(value).isAbsolute())
        return QFileInfo::exists(value) ? QIcon(value) : QIcon();
    return QIcon::hasThemeIcon(value) ? QIcon::fromTheme(value) : QIcon();
}

} // namespace

void resetDesktopEntryIndex() { cachedIndex().reset(); }

QIcon icon(const QString& applicationID)
{
    const QString id = applicationID.trimmed();
    if (id.isEmpty())
        return {};
    // Identifiers are outside text: never let one reach the file system as a path.
    if (id.contains(QLatin1Char('/')) || id.contains(QLatin1Char('\\')))
        return {};
    for (const QString& name : { id, id.toLower() }) {
        if (QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    const DesktopEntryIndex& entries = index();
    const QString key = id.toLower();
    for (const auto* table : { &entries.iconByDesktopID, &entries.iconByWMClass }) {
        const auto found = table->constFind(key);
        if (found != table->constEnd()) {
            QIcon result = iconFromEntryValue(*found);
            if (!result.isNull())
                return result;
        }
    }
    return {};
}

} // namespace ApplicationIconLookup

namespace NativeTimelineIconCache {

std::optional<QImage> image(const QString& applicationID)
{
    static QHash<QString, QImage> images;
    static QSet<QString> missing;
    const auto found = images.constFind(applicationID);
    if (found != images.constEnd())
        return *found;
    if (missing.contains(applicationID))
        return std::nullopt;
    const QIcon icon = ApplicationIconLookup::icon(applicationID);
    QImage rendered = icon.isNull() ? QImage() : icon.pixmap(QSize(28, 28)).toImage();
    if (rendered.isNull()) {
        missing.insert(applicationID);
        return std::nullopt;
    }
    images.insert(applicationID, rendered);
    return rendered;
}

} // namespace NativeTimelineIconCache
