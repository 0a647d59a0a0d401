#pragma once

// Runs the separate X11 test client, optionally inside a PID namespace, and hands back the
// window it opened. The client closes its window when this object goes.

#include "TestBuildPaths.h"
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <optional>

class X11TestClientProcess {
public:
    enum class Sandbox { none, pidNamespace, flatpakLike };

    // `flatpakInfo` is the file bound as /.flatpak-info in the flatpak-like sandbox.
    X11TestClientProcess(const QStringList& clientArguments, Sandbox sandbox = Sandbox::none,
        const QString& flatpakInfo = QString())
    {
        const QString client = QStringLiteral(PALLAMO_X11_TEST_CLIENT);
        QString program = client;
        QStringList arguments = clientArguments;
        if (sandbox == Sandbox::pidNamespace) {
            program = QStringLiteral("unshare");
            arguments = QStringList { QStringLiteral("-pf"), QStringLiteral("--mount-proc"), client }
                + clientArguments;
        } else if (sandbox == Sandbox::flatpakLike) {
            program = QStringLiteral("bwrap");
            const QString buildTree = client.section(QLatin1Char('/'), 0, -2);
            arguments = QStringList { QStringLiteral("--ro-bind"), QStringLiteral("/usr"),
                QStringLiteral("/usr"), QStringLiteral("--symlink"), QStringLiteral("usr/lib"),
                QStringLiteral("/lib"), QStringLiteral("--symlink"), QStringLiteral("usr/lib64"),
                QStringLiteral("/lib64"), QStringLiteral("--symlink"), QStringLiteral("usr/bin"),
                QStringLiteral("/bin"), QStringLiteral("--ro-bind"), QStringLiteral("/etc"),
                QStringLiteral("/etc"), QStringLiteral("--proc"), QStringLiteral("/proc"),
                QStringLiteral("--dev"), QStringLiteral("/dev"), QStringLiteral("--bind"),
                QStringLiteral("/tmp"), QStringLiteral("/tmp"), QStringLiteral("--ro-bind"), buildTree,
                buildTree, QStringLiteral("--unshare-pid"), QStringLiteral("--die-with-parent"),
                QStringLiteral("--ro-bind"), flatpakInfo, QStringLiteral("/.flatpak-info"), client }
                + clientArguments;
        }
        if (sandbox != Sandbox::none && QStandardPaths::findExecutable(program).isEmpty())
            return;
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000))
            return;
        if (!m_process.waitForReadyRead(10000))
            return;
        bool ok = false;
        const uint value = m_process.readLine().trimmed().toUInt(&ok);
        if (ok && value != 0)
            m_window = value;
    }

    ~X11TestClientProcess()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

    X11TestClientProcess(const X11TestClientProcess&) = delete;
    X11TestClientProcess& operator=(const X11TestClientProcess&) = delete;

    std::optional<xcb_window_t> window() const { return m_window; }
    QString errors() { return QString::fromLocal8Bit(m_process.readAllStandardError()); }

private:
    QProcess m_process;
    std::optional<xcb_window_t> m_window;
};
