#pragma once

// Stand-ins for the desktop's idle and screen-saver services on the session bus. They
// answer from a thread of their own over a connection of their own, so a blocking call of
// the code under test reaches them through the bus as it would reach the real ones.

#include <QDBusConnection>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

class FakeScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    std::atomic<uint> idleSeconds { 0 };
    std::atomic<bool> active { false };
    std::atomic<bool> idleSupported { true };

public Q_SLOTS:
    uint GetSessionIdleTime() { return idleSeconds; }
    bool GetActive() { return active; }
};

class FakeMutterIdleMonitor : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")
public:
    std::atomic<qulonglong> idleMilliseconds { 0 };

public Q_SLOTS:
    qulonglong GetIdletime() { return idleMilliseconds; }
};

class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    std::atomic<bool> locked { false };
    bool lockedHint() const { return locked; }
};

// Owns the services' thread and bus connection; what is registered goes away with it.
class FakeSessionServices {
public:
    FakeSessionServices()
    {
        // The well-known names are the bus's: ctest runs the tests that use them one at a
        // time (the session-bus lock).
        m_thread.start();
        m_connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("pallamo-fake-session")));
    }

    ~FakeSessionServices()
    {
        for (const QString& service : m_services)
            m_connection->unregisterService(service);
        m_connection.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("pallamo-fake-session"));
        m_thread.quit();
        m_thread.wait();
        delete screenSaver;
        delete mutter;
        delete logind;
    }

    bool isConnected() const { return m_connection->isConnected(); }

    bool offerScreenSaver(const QString& path = QStringLiteral("/org/freedesktop/ScreenSaver"))
    {
        screenSaver = new FakeScreenSaverService;
        screenSaver->moveToThread(&m_thread);
        return offer(QStringLiteral("org.freedesktop.ScreenSaver"), path, screenSaver);
    }

    bool offerMutterIdleMonitor()
    {
        mutter = new FakeMutterIdleMonitor;
        mutter->moveToThread(&m_thread);
        return offer(QStringLiteral("org.gnome.Mutter.IdleMonitor"),
            QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), mutter);
    }

    // logind's session object, offered on this bus in place of the system bus.
    bool offerLogindSession()
    {
        logind = new FakeLogindSession;
        logind->moveToThread(&m_thread);
        return offer(QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1/session/auto"), logind);
    }

    // The name KDE's screen locker owns besides the freedesktop one.
    bool offerKdeScreenSaverName()
    {
        if (!m_connection->registerService(QStringLiteral("org.kde.screensaver")))
            return false;
        m_services.append(QStringLiteral("org.kde.screensaver"));
        return true;
    }

    FakeScreenSaverService* screenSaver = nullptr;
    FakeMutterIdleMonitor* mutter = nullptr;
    FakeLogindSession* logind = nullptr;

private:
    bool offer(const QString& service, const QString& path, QObject* object)
    {
        if (!m_connection->registerObject(
                path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties))
            return false;
        if (!m_connection->registerService(service))
            return false;
        m_services.append(service);
        return true;
    }

    QThread m_thread;
    std::unique_ptr<QDBusConnection> m_connection;
    QStringList m_services;
};
