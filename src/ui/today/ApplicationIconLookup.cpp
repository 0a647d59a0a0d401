#include "ui/today/ApplicationIconLookup.h"

#include "platform/linux/desktop/DesktopEntryIndex.h"

#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QStandardPaths>

#include <optional>

namespace ApplicationIconLookup {

namespace {

// The same index that names windows, over the folders Qt knows for applications.
std::optional<DesktopEntryIndex>& cachedIndex()
{
    static std::optional<DesktopEntryIndex> index;
    return index;
}

DesktopEntryIndex& index()
{
    auto& cached = cachedIndex();
    if (!cached)
        cached.emplace(QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation));
    return *cached;
}

QIcon iconFromEntryValue(const QString& value)
{
    if (value.isEmpty())
        return {};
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
    DesktopLookupKeys keys;
    keys.instance = id;
    keys.className = id;
    if (const auto entry = index().find(keys))
        return iconFromEntryValue(entry->icon);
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
