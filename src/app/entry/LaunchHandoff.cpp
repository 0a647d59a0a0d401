#include "app/entry/LaunchHandoff.h"

#include "platform/linux/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLaunchHandoff, "app.pallamo.single-instance")

namespace LaunchHandoff {

namespace {

constexpr const char* suffix = ".launch";

bool isLaunchId(const QString& id)
{
    return !QUuid::fromString(id).isNull() && id.size() == 36;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

std::optional<QByteArray> readOwnFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info { };
    QByteArray bytes;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::getuid()
        && info.st_size <= maximumFileBytes;
    if (ok) {
        char buffer[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            bytes.append(buffer, n);
            if (bytes.size() > maximumFileBytes) {
                ok = false;
                break;
            }
        }
    }
    ::close(fd);
    return ok ? std::optional<QByteArray>(bytes) : std::nullopt;
}

} // namespace

std::optional<QString> defaultFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return std::nullopt;
    return runtime + QStringLiteral("/pallamo/launches");
}

QByteArray toJson(const Launch& launch)
{
    QJsonObject object;
    object.insert(QStringLiteral("id"), launch.id);
    object.insert(QStringLiteral("arguments"), QJsonArray::fromStringList(launch.arguments));
    object.insert(QStringLiteral("activationToken"), launch.activationToken);
    object.insert(QStringLiteral("keptAt"), launch.keptAt.toUTC().toString(Qt::ISODateWithMs));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Launch> fromJson(const QByteArray& json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue arguments = object.value(QStringLiteral("arguments"));
    const QJsonValue token = object.value(QStringLiteral("activationToken"));
    const QJsonValue keptAt = object.value(QStringLiteral("keptAt"));
    if (!id.isString() || !isLaunchId(id.toString()) || !arguments.isArray() || !token.isString() || !keptAt.isString())
        return std::nullopt;
    Launch launch;
    launch.id = id.toString();
    for (const QJsonValue& argument : arguments.toArray()) {
        if (!argument.isString())
            return std::nullopt;
        launch.arguments.append(argument.toString());
    }
    launch.activationToken = token.toString();
    launch.keptAt = QDateTime::fromString(keptAt.toString(), Qt::ISODateWithMs);
    if (!launch.keptAt.isValid())
        return std::nullopt;
    return launch;
}

bool keep(const QString& folder, const Launch& launch)
{
    if (!isLaunchId(launch.id))
        return false;
    if (!PrivateFolder::prepare(QFileInfo(folder).absolutePath()) || !PrivateFolder::prepare(folder))
        return false;
    const QByteArray bytes = toJson(launch);
    if (bytes.size() > maximumFileBytes)
        return false;
    // Written aside and renamed, so the running program never reads half a file.
    const QByteArray part = QFile::encodeName(folder + QStringLiteral("/.") + launch.id + QStringLiteral(".part"));
    const QByteArray done = QFile::encodeName(folder + QLatin1Char('/') + launch.id + QLatin1String(suffix));
    const int fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(part.constData(), done.constData()) != 0) {
        ::unlink(part.constData());
        return false;
    }
    return true;
}

std::vector<Launch> takeAll(const QString& folder, const QDateTime& now)
{
    std::vector<Launch> taken;
    const QDir dir(folder);
    const QStringList names
        = dir.entryList({ QStringLiteral("*") + QLatin1String(suffix) }, QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        const std::optional<QByteArray> bytes = readOwnFile(path);
        // Whatever it held, it is not read twice.
        ::unlink(QFile::encodeName(path).constData());
        const std::optional<Launch> launch = bytes ? fromJson(*bytes) : std::nullopt;
        if (!launch || name != launch->id + QLatin1String(suffix)) {
            qCWarning(lcLaunchHandoff, "kept launch dropped reason=unreadable");
            continue;
        }
        const qint64 age = launch->keptAt.msecsTo(now);
        if (age > keptForMilliseconds) {
            qCWarning(lcLaunchHandoff, "kept launch dropped reason=expired");
            continue;
        }
        taken.push_back(*launch);
    }
    std::stable_sort(taken.begin(), taken.end(), [](const Launch& a, const Launch& b) { return a.keptAt < b.keptAt; });
    return taken;
}

} // namespace LaunchHandoff
