#include "app/agent/CodexHookInstallation.h"

#include "app/AgentHookCommand.h"

#include "app/agent/CodexAgentSettings.h"
#include "app/agent/CodexCompletionChannel.h"
#include "core/agent/CodexCompletionEvent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CodexHookInstallation {

namespace {

struct EventHook {
    CodexCompletionEvent::Kind kind;
    int timeout;
    bool async;
    const char* statusMessage;
};

constexpr const char* completionStatus = "Pallamo Codex completion reminder";
constexpr const char* approvalStatus = "Pallamo Codex approval reminder";
constexpr const char* lifecycleStatus = "Pallamo Codex reminder lifecycle";

constexpr std::array<EventHook, 5> eventHooks { {
    { CodexCompletionEvent::Kind::completion, 2, true, completionStatus },
    { CodexCompletionEvent::Kind::permission, 1, false, approvalStatus },
    { CodexCompletionEvent::Kind::submitted, 1, false, lifecycleStatus },
    { CodexCompletionEvent::Kind::interrupted, 1, false, lifecycleStatus },
    { CodexCompletionEvent::Kind::ended, 1, false, lifecycleStatus },
} };

// A hook run answers within its own bound; the agent must not kill it before that.
static_assert(std::all_of(eventHooks.begin(), eventHooks.end(),
    [](const EventHook& hook) { return hook.timeout * 1000 >= AgentHookCommand::answerWithinMilliseconds + 300; }));

bool isOwnEntry(const QJsonObject& entry)
{
    if (entry.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("command")))
        return false;
    const QString status = entry.value(QStringLiteral("statusMessage")).toString();
    if (status != QLatin1String(completionStatus) && status != QLatin1String(approvalStatus)
        && status != QLatin1String(lifecycleStatus))
        return false;
    const QJsonValue command = entry.value(QStringLiteral("command"));
    return command.isString() && command.toString().endsWith(QStringLiteral(" ") + QLatin1String(hookSwitch));
}

bool isArrayOfObjects(const QJsonValue& value)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isObject())
            return false;
    }
    return true;
}

[[noreturn]] void failWithErrno(int error)
{
    throw Failure(FailureKind::fileSystem, QString::fromLocal8Bit(std::strerror(error)));
}

std::optional<QByteArray> readIfPresent(const QString& path)
{
    QFile file(path);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(FailureKind::fileSystem, file.errorString());
    return file.readAll();
}

// Resolves a link to the file it names, refusing places another user or a missing target
// would make unsafe.
QString safeTarget(const QString& path)
{
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        throw Failure(FailureKind::unsafeLocation);
    const QByteArray native = QFile::encodeName(path);
    struct stat link { };
    if (::lstat(native.constData(), &link) != 0) {
        if (errno == ENOENT)
            return path;
        failWithErrno(errno);
    }
    if (S_ISREG(link.st_mode))
        return path;
    if (!S_ISLNK(link.st_mode))
        throw Failure(FailureKind::unsafeLocation);
    char resolved[PATH_MAX] {};
    struct stat target { };
    if (!::realpath(native.constData(), resolved) || ::stat(resolved, &target) != 0
        || !S_ISREG(target.st_mode) || target.st_uid != ::getuid())
        throw Failure(FailureKind::unsafeLocation);
    return QFile::decodeName(resolved);
}

// A complete new file beside the target, then rename(2); the target keeps its mode.
void replaceAtomically(const QString& path, const QByteArray& content)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat existing { };
    const bool exists = ::stat(native.constData(), &existing) == 0;
    QByteArray temporary
        = QFile::encodeName(QFileInfo(path).absolutePath() + QStringLiteral("/.hooks.json.XXXXXX"));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        failWithErrno(errno);
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        failWithErrno(error);
    };
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n
            = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        written += n;
    }
    if (::fchmod(fd, exists ? (existing.st_mode & 07777) : 0600) != 0 || ::fsync(fd) != 0)
        fail(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failWithErrno(error);
    }
    if (::rename(temporary.constData(), native.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failWithErrno(error);
    }
}

QString runningExecutable()
{
    char buffer[PATH_MAX] {};
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    QString path = n > 0 ? QFile::decodeName(QByteArray(buffer, static_cast<int>(n))) : QString();
    if (path.endsWith(QStringLiteral(" (deleted)")))
        path.chop(10);
    if (path.isEmpty() && QCoreApplication::instance())
        path = QCoreApplication::applicationFilePath();
    return path;
}

} // namespace

Failure::Failure(FailureKind kind, QString detail)
    : std::runtime_error("codex hook installation failed")
    , m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString Failure::description() const
{
    switch (m_kind) {
    case FailureKind::malformed:
        return QStringLiteral("Codex hooks.json 格式异常，未作修改。");
    case FailureKind::invalidJson:
        return QStringLiteral("Codex hooks.json 不是有效的 JSON（%1），未作修改。").arg(m_detail);
    case FailureKind::changed:
        return QStringLiteral("Codex Hook 配置已被其他程序修改，请重试。");
    case FailureKind::unpackaged:
        return QStringLiteral("请在已安装的 Pallamo App 中启用提醒。");
    case FailureKind::unconfigured:
        return QStringLiteral("没有找到已安装的 Codex 桌面 App，无法启用提醒。");
    case FailureKind::unsafeLocation:
        return QStringLiteral("Codex 配置位置不安全，未作修改。");
    case FailureKind::fileSystem:
        return QStringLiteral("无法写入 Codex Hook 配置：%1").arg(m_detail);
    }
    return {};
}

QString hooksPath(const std::optional<QString>& codexHome, const QString& homeFolder)
{
    if (codexHome && !codexHome->isEmpty())
        return *codexHome + QStringLiteral("/hooks.json");
    return homeFolder + QStringLiteral("/.codex/hooks.json");
}

QString hooksPath()
{
    std::optional<QString> codexHome;
    if (qEnvironmentVariableIsSet("CODEX_HOME"))
        codexHome = qEnvironmentVariable("CODEX_HOME");
    return hooksPath(codexHome, QDir::homePath());
}

QString commandText(const QString& executablePath)
{
    QString quoted = executablePath;
    quoted.replace(QStringLiteral("'"), QStringLiteral("'\\''"));
    return QStringLiteral("'") + quoted + QStringLiteral("' ") + QLatin1String(hookSwitch);
}

QByteArray updated(const std::optional<QByteArray>& current, const std::optional<QString>& executablePath)
{
    QJsonObject root;
    if (current) {
        QJsonParseError error {};
        const QJsonDocument document = QJsonDocument::fromJson(*current, &error);
        if (error.error != QJsonParseError::NoError)
            throw Failure(FailureKind::invalidJson, error.errorString());
        if (!document.isObject())
            throw Failure(FailureKind::malformed);
        root = document.object();
    }
    const QJsonValue hooksValue = root.value(QStringLiteral("hooks"));
    if (!hooksValue.isUndefined() && !hooksValue.isObject())
        throw Failure(FailureKind::malformed);
    QJsonObject hooks = hooksValue.toObject();

    for (const EventHook& hook : eventHooks) {
        const QString key = CodexCompletionEvent::rawValue(hook.kind);
        const QJsonValue eventValue = hooks.value(key);
        if (!eventValue.isUndefined() && !isArrayOfObjects(eventValue))
            throw Failure(FailureKind::malformed);
        QJsonArray groups;
        for (const QJsonValue& groupValue : eventValue.toArray()) {
            QJsonObject group = groupValue.toObject();
            const QJsonValue entries = group.value(QStringLiteral("hooks"));
            if (group.isEmpty() || entries.isUndefined() || !isArrayOfObjects(entries))
                throw Failure(FailureKind::malformed);
            QJsonArray kept;
            for (const QJsonValue& entry : entries.toArray()) {
                if (!isOwnEntry(entry.toObject()))
                    kept.append(entry);
            }
            if (kept.size() == entries.toArray().size()) {
                groups.append(group);
            } else if (!kept.isEmpty()) {
                group.insert(QStringLiteral("hooks"), kept);
                groups.append(group);
            }
        }
        if (executablePath) {
            QJsonObject entry;
            entry.insert(QStringLiteral("type"), QStringLiteral("command"));
            entry.insert(QStringLiteral("command"), commandText(*executablePath));
            entry.insert(QStringLiteral("timeout"), hook.timeout);
            entry.insert(QStringLiteral("async"), hook.async);
            entry.insert(QStringLiteral("statusMessage"), QLatin1String(hook.statusMessage));
            QJsonObject group;
            group.insert(QStringLiteral("hooks"), QJsonArray { entry });
            groups.append(group);
        }
        if (groups.isEmpty())
            hooks.remove(key);
        else
            hooks.insert(key, groups);
    }
    root.insert(QStringLiteral("hooks"), hooks);
    // QJsonObject keeps its keys sorted, so the indented form is the sorted one.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

void write(const QString& path, const std::optional<QString>& executablePath)
{
    const QString target = safeTarget(path);
    const std::optional<QByteArray> before = readIfPresent(target);
    if (!before && !executablePath)
        return;
    const QByteArray content = updated(before, executablePath);

    const QString folder = QFileInfo(target).absolutePath();
    if (!QDir().mkpath(folder))
        throw Failure(FailureKind::fileSystem, QStringLiteral("cannot create %1").arg(folder));

    const std::optional<QByteArray> now = readIfPresent(target);
    if (now.has_value() != before.has_value() || (now && *now != *before))
        throw Failure(FailureKind::changed);
    replaceAtomically(target, content);
}

bool isPackaged(const QString& executablePath)
{
    if (executablePath.isEmpty())
        return false;
    const QString entry
        = QFileInfo(executablePath).absolutePath() + u'/' + QLatin1String(packagedDesktopEntry);
    return QFileInfo(entry).isFile();
}

void install()
{
    // The lean program runs each hook without loading the window application's libraries.
    const QString executable = CodexCompletionChannel::hookProgram(runningExecutable());
    if (!isPackaged(executable))
        throw Failure(FailureKind::unpackaged);
    if (!CodexAgentSettings::desktopApplicationID())
        throw Failure(FailureKind::unconfigured);
    write(hooksPath(), executable);
}

void remove() { write(hooksPath(), std::nullopt); }

} // namespace CodexHookInstallation
