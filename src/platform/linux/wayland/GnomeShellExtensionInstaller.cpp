#include "platform/linux/wayland/GnomeShellExtensionInstaller.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Outside any namespace, as the resource system asks.
static void initialiseGnomeShellExtensionResource() { Q_INIT_RESOURCE(gnome_shell_extension); }

std::optional<int> GnomeShellExtensionBundle::shellMajor(const QString& shellVersion)
{
    const QString first = shellVersion.section(QLatin1Char('.'), 0, 0);
    bool ok = false;
    const int major = first.toInt(&ok);
    if (!ok || major <= 0)
        return std::nullopt;
    return major;
}

std::optional<GnomeShellExtensionBundle> GnomeShellExtensionBundle::forShell(int major)
{
    if (major < 43)
        return std::nullopt;
    initialiseGnomeShellExtensionResource();
    const QString variant = major < 45 ? QStringLiteral("shell-43") : QStringLiteral("shell-45");
    const auto read = [](const QString& path) -> std::optional<QByteArray> {
        QFile file(QStringLiteral(":/gnome-shell-extension/") + path);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    };
    // The reporter is one text; only how a Shell loads it (imports, entry point) differs.
    const std::optional<QByteArray> imports = read(variant + QStringLiteral("/imports.js"));
    const std::optional<QByteArray> reporter = read(QStringLiteral("focus-reporter.js"));
    const std::optional<QByteArray> entry = read(variant + QStringLiteral("/entry.js"));
    const std::optional<QByteArray> metadata = read(variant + QStringLiteral("/metadata.json"));
    if (!imports || !reporter || !entry || !metadata)
        return std::nullopt;
    GnomeShellExtensionBundle bundle;
    bundle.files.push_back({ QStringLiteral("extension.js"), *imports + '\n' + *reporter + '\n' + *entry });
    bundle.files.push_back({ QStringLiteral("metadata.json"), *metadata });
    return bundle;
}

namespace GnomeShellExtensionInstaller {

QString folder(const QString& dataHome)
{
    return QDir(dataHome).filePath(
        QStringLiteral("gnome-shell/extensions/") + QLatin1String(GnomeShellExtensionBundle::uuid));
}

namespace {

Result failure(const QString& error) { return { std::nullopt, error }; }

bool isPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".")
        && name != QLatin1String("..");
}

} // namespace

Result install(const QString& dataHome, const GnomeShellExtensionBundle& bundle)
{
    if (dataHome.isEmpty() || QDir::isRelativePath(dataHome))
        return failure(QStringLiteral("the data folder \"%1\" is not an absolute path").arg(dataHome));
    const QString target = folder(dataHome);
    const QFileInfo targetInfo(target);
    // A link could lead the files anywhere; the folder must be the Shell's own.
    if (targetInfo.isSymLink())
        return failure(QStringLiteral("the extension folder %1 is a symbolic link").arg(target));
    if (targetInfo.exists() && !targetInfo.isDir())
        return failure(QStringLiteral("the extension folder %1 is not a folder").arg(target));

    bool anyPresent = false;
    bool allSame = true;
    for (const GnomeShellExtensionBundle::File& file : bundle.files) {
        if (!isPlainName(file.name))
            return failure(
                QStringLiteral("the extension file name \"%1\" is not a plain name").arg(file.name));
        const QString path = QDir(target).filePath(file.name);
        const QFileInfo info(path);
        // Saving through a link would write its target.
        if (info.isSymLink())
            return failure(QStringLiteral("the extension file %1 is a symbolic link").arg(path));
        if (info.exists() && !info.isFile())
            return failure(QStringLiteral("the extension file %1 is not a file").arg(path));
        QFile present(path);
        if (!present.open(QIODevice::ReadOnly)) {
            allSame = false;
            continue;
        }
        anyPresent = true;
        if (present.readAll() != file.contents)
            allSame = false;
    }
    if (anyPresent && allSame)
        return { Outcome::upToDate, {} };

    if (!QDir().mkpath(target))
        return failure(QStringLiteral("cannot create the extension folder %1").arg(target));
    for (const GnomeShellExtensionBundle::File& file : bundle.files) {
        const QString path = QDir(target).filePath(file.name);
        QSaveFile out(path);
        out.setDirectWriteFallback(false);
        if (!out.open(QIODevice::WriteOnly) || out.write(file.contents) != file.contents.size()
            || !out.commit())
            return failure(QStringLiteral("cannot write %1: %2").arg(path, out.errorString()));
    }
    return { anyPresent ? Outcome::updated : Outcome::installed, {} };
}

} // namespace GnomeShellExtensionInstaller
