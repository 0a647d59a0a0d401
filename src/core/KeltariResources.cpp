#include "core/KeltariResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace KeltariResources {

namespace {

QString appending(const QString& folder, const QString& components)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + components : folder + QLatin1Char('/') + components;
}

// The absolute path with "." and ".." resolved; ".." at the root stays at the root.
QString standardized(const QString& path)
{
    QString result = QDir::cleanPath(QDir(path).absolutePath());
    while (result == QLatin1String("/..") || result.startsWith(QLatin1String("/../")))
        result = result.size() == 3 ? QStringLiteral("/") : result.mid(3);
    return result;
}

bool isBundle(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir() || !info.isReadable())
        return false;
    return !QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

} // namespace

QStringList candidates(const QString& bundleDir, const std::optional<QString>& resourceDir)
{
    const QString name = QString::fromLatin1(bundleFolderName);
    QStringList all;
    if (resourceDir)
        all.append(appending(*resourceDir, name));
    all.append(appending(bundleDir, QStringLiteral("Contents/Resources/") + name));
    all.append(appending(bundleDir, name));
    all.append(appending(bundleDir, QStringLiteral("../") + name));

    QStringList result;
    QStringList seen;
    for (const QString& candidate : all) {
        const QString place = standardized(candidate);
        if (seen.contains(place))
            continue;
        seen.append(place);
        result.append(candidate);
    }
    return result;
}

std::optional<QString> resolveBundle(const QString& bundleDir, const std::optional<QString>& resourceDir)
{
    for (const QString& candidate : candidates(bundleDir, resourceDir)) {
        if (isBundle(candidate))
            return candidate;
    }
    return std::nullopt;
}

QString installedResourceDir(const QString& executableDir)
{
    return appending(executableDir, QStringLiteral("../share/pallamo"));
}

const std::optional<QString>& bundle()
{
    static const std::optional<QString> found = [] {
        const QString executableDir = QCoreApplication::applicationDirPath();
        return resolveBundle(executableDir, installedResourceDir(executableDir));
    }();
    return found;
}

} // namespace KeltariResources
