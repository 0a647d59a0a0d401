#pragma once

// A private desktop session folder: /tmp/pallamo-wl-XXXXXX with run/ (0700, the
// XDG_RUNTIME_DIR), home/, home/.config, home/.local/share; its own dbus-daemon for the
// session bus and, on request, a second one standing in for the system bus.

#include "wayland/support/TestProcesses.h"

#include <QDBusConnection>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class TestSession {
public:
    explicit TestSession(TestProcesses& processes);
    ~TestSession(); // removes the folder after stopping its processes
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    // Empty when the folder could not be made.
    QString root() const;
    QString runtimeDirectory() const;
    QString home() const;
    // HOME, XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, PATH, LANG=C.UTF-8,
    // TZ, DBUS_SESSION_BUS_ADDRESS / DBUS_SYSTEM_BUS_ADDRESS once started; no DISPLAY/WAYLAND_DISPLAY.
    QProcessEnvironment environment() const;
    bool startSessionBus(); // dbus-daemon --session --nofork at unix:path=<root>/session-bus
    bool startSystemBus(); // the same config, at <root>/system-bus
    QString sessionBusAddress() const;
    QString systemBusAddress() const;
    qint64 sessionBusPid() const;
    qint64 systemBusPid() const;
    // Why the last start failed, with the daemon's output.
    QString lastError() const;
    // A connection of this test process to the private session bus (QDBusConnection::connectToBus).
    QDBusConnection sessionBus(const QString& connectionName);
    QDBusConnection systemBus(const QString& connectionName);
    // How long a condition that will hold is awaited: generous, for a loaded machine (a hung
    // test is ended by ctest's timeout).
    static constexpr int patienceMs = 30000;
    // Polls `condition` every 20 ms while processing Qt events, up to `timeoutMs`.
    // Asks the condition every intervalMs until it holds or the time is up. A condition that
    // calls into a compositor asks less often: each call is work on the compositor's main loop.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs, int intervalMs = 20);
    static bool waitForFile(const QString& path, int timeoutMs);
    static QString findProgram(const QString& name); // on PATH; empty when missing

private:
    bool startBus(const QString& socketName, QString& address, qint64& pid);
    QDBusConnection connect(const QString& address, const QString& connectionName);

    TestProcesses& m_processes;
    QString m_root;
    QString m_sessionBusAddress;
    QString m_systemBusAddress;
    qint64 m_sessionBusPid = -1;
    qint64 m_systemBusPid = -1;
    QString m_lastError;
    QStringList m_connections;
};
