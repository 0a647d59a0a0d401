#include "app/entry/ProfileLock.h"

#include "core/PrivateFiles.h"

#include <QDir>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcProfileLock, "app.pallamo.profile-lock")

ProfileLock::ProfileLock(ProfileLock&& other) noexcept
    : m_outcome(other.m_outcome)
    , m_reason(std::move(other.m_reason))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
{
}

ProfileLock& ProfileLock::operator=(ProfileLock&& other) noexcept
{
    if (this != &other) {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        m_outcome = other.m_outcome;
        m_reason = std::move(other.m_reason);
        m_descriptor = std::exchange(other.m_descriptor, -1);
    }
    return *this;
}

ProfileLock::~ProfileLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

ProfileLock ProfileLock::take(const QString& dataFolder)
{
    ProfileLock lock;
    if (dataFolder.isEmpty()) {
        lock.m_reason = QStringLiteral("no data folder");
        qCWarning(lcProfileLock, "profile not locked reason=no_data_folder");
        return lock;
    }
    if (!PrivateFiles::ensureDirectory(dataFolder)) {
        lock.m_reason = QStringLiteral("the data folder cannot be made");
        qCWarning(lcProfileLock, "profile not locked reason=folder");
        return lock;
    }
    const PrivateFiles::Opened opened = PrivateFiles::openHeldFile(QDir(dataFolder).filePath(QString::fromLatin1(fileName)));
    if (opened.descriptor < 0) {
        lock.m_reason = opened.error;
        qCWarning(lcProfileLock, "profile not locked reason=open error=%s", qPrintable(opened.error));
        return lock;
    }
    // An open file description's lock: a process started later does not inherit the descriptor
    // (close-on-exec), and the lock goes with the last descriptor of this process.
    int result = 0;
    do {
        result = ::flock(opened.descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(opened.descriptor);
        if (error == EWOULDBLOCK) {
            lock.m_outcome = Outcome::heldElsewhere;
            qCWarning(lcProfileLock, "profile held by another process");
            return lock;
        }
        lock.m_reason = QString::fromLocal8Bit(std::strerror(error));
        qCWarning(lcProfileLock, "profile not locked reason=lock error=%s", qPrintable(lock.m_reason));
        return lock;
    }
    lock.m_outcome = Outcome::held;
    lock.m_descriptor = opened.descriptor;
    qCInfo(lcProfileLock, "profile held");
    return lock;
}

QString ProfileLock::heldElsewhereTitle() { return QStringLiteral("Pallamo 已在运行"); }

QString ProfileLock::heldElsewhereMessage(bool hadAddress)
{
    QString text = QStringLiteral("Pallamo 已经在这个用户的另一个会话中运行（例如另一次登录或另一块屏幕）。"
                                  "同一个用户只能同时打开一个 Pallamo，这次没有启动，也没有改动任何记录。"
                                  "请到正在运行的 Pallamo 中使用，或先在那里退出它。");
    if (hadAddress)
        text += QStringLiteral("这次打开的 pallamo:// 地址没有送达，请在正在运行的 Pallamo 中重新操作一次。");
    return text;
}
