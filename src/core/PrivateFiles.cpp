#include "core/PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {

// Takes the group's and others' rights away from the path itself, never from what a link names:
// a link refuses the change (AT_SYMLINK_NOFOLLOW), also one made after the look. The owner's
// own rights stay as they are (a file the user made read-only stays read-only), and a path of
// another user's is left alone: it is not ours to change.
bool narrow(const QString& path, bool directory)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || S_ISLNK(info.st_mode))
        return false;
    if (directory != S_ISDIR(info.st_mode))
        return false;
    if (info.st_uid != ::geteuid())
        return false;
    const mode_t mode = info.st_mode & 07700;
    if ((info.st_mode & 07777) == mode)
        return true;
    if (::fchmodat(AT_FDCWD, native.constData(), mode, AT_SYMLINK_NOFOLLOW) == 0)
        return true;
    // A C library that cannot change a path without following it: the look above holds.
    return (errno == EOPNOTSUPP || errno == ENOTSUP) && ::lstat(native.constData(), &info) == 0
        && !S_ISLNK(info.st_mode) && ::chmod(native.constData(), mode) == 0;
}

} // namespace

bool ensureDirectory(const QString& path)
{
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // Walk up to the nearest existing ancestor, then create downwards.
    QStringList missing;
    QString current = absolute;
    while (!QFileInfo::exists(current)) {
        missing.prepend(current);
        const QString parent = QFileInfo(current).path();
        if (parent == current)
            return false;
        current = parent;
    }
    if (!QFileInfo(current).isDir())
        return false;
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& folder : missing) {
        if (!QDir().mkdir(folder, ownerOnly) && !QFileInfo(folder).isDir())
            return false;
    }
    return true;
}

bool restrictDirectory(const QString& path) { return narrow(path, true); }

bool restrictFile(const QString& path) { return narrow(path, false); }

bool isLink(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

QString applicationDataDirectory()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("Pallamo"));
}

Written writeFile(const QString& path, const QByteArray& bytes, QFile::Permissions permissions)
{
    if (isLink(path))
        return { WriteOutcome::linked, {} };
    // Without a link at the path, the new file is renamed over the old one; a link made
    // meanwhile is replaced, its target never written.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return { WriteOutcome::failed, file.errorString() };
    if (!file.setPermissions(permissions) || file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        file.commit();
        return { WriteOutcome::failed, error };
    }
    if (!file.commit())
        return { WriteOutcome::failed, file.errorString() };
    return {};
}

Opened openHeldFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    int descriptor = ::open(native.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, S_IRUSR | S_IWUSR);
    if (descriptor < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        descriptor = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return { -1, QString::fromLocal8Bit(std::strerror(errno)) };
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return { -1, QStringLiteral("not a regular file") };
    }
    return { descriptor, {} };
}

QString linkedText(const QString& path)
{
    return QStringLiteral("无法保存到“%1”：它是一个符号链接，Pallamo 不会改动链接或它指向的文件")
        .arg(QFileInfo(path).fileName());
}

} // namespace PrivateFiles
