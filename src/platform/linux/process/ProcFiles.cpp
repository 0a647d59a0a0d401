#include "platform/linux/process/ProcFiles.h"

#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

std::optional<QString> linkTarget(const QByteArray& link)
{
    char buffer[4096] {};
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::nullopt;
    QString path = QFile::decodeName(QByteArray(buffer, static_cast<int>(n)));
    if (path.endsWith(QStringLiteral(" (deleted)")))
        path.chop(10);
    return path;
}

} // namespace

namespace ProcFiles {

std::optional<QString> executableOf(qint64 pid)
{
    return linkTarget("/proc/" + QByteArray::number(pid) + "/exe");
}

std::optional<QString> ownExecutable()
{
    return linkTarget("/proc/self/exe");
}

std::optional<qint64> parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.read(4096);
    // "pid (comm) state ppid ...": the command may hold spaces and parentheses.
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    bool ok = false;
    const qint64 parent = fields.at(1).toLongLong(&ok);
    return ok ? std::optional<qint64>(parent) : std::nullopt;
}

} // namespace ProcFiles
