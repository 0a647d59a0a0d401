#pragma once

#include "capture/ActivityWindowSystem.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class ApplicationNamer;
class SessionBusReadings;

// The desktop as an X11 server reports it: the active window of the window manager's
// root properties, its process (from the X server's own record of its clients, else the
// client's claim) and class, the name its desktop entry gives it, the client window list
// and the input idle time of the screen saver extension, else of the session's idle
// service. A locked session reads as the lock screen. Holds one connection, reopened
// after it breaks.
class X11WindowSystem final : public ActivityWindowSystem {
public:
    struct Environment {
        QString display; // empty: no display
        bool isWayland = false;
        qint64 ownProcess = currentProcess(); // windows of this process are the program's own

        static Environment current();
        static qint64 currentProcess();
    };

    // Where names, idle time and the lock state come from besides the X server; absent
    // members get this desktop's own.
    struct Services {
        std::shared_ptr<ApplicationNamer> namer;
        std::shared_ptr<SessionBusReadings> session;
    };

    // The name the lock screen goes by: the generator treats it as a hard gap.
    static const QString lockScreenName;
    static const QString lockScreenTitle;
    static const QString ownApplicationName;

    explicit X11WindowSystem(Environment environment = Environment::current(), Services services = {});
    ~X11WindowSystem() override;

    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    std::optional<CaptureSessionProblem> sessionProblem() override;
    std::optional<double> secondsSinceLastInput() override;
    std::optional<FrontApplication> frontApplication() override;
    std::optional<std::vector<WindowListEntry>> windowList(std::optional<qint32> owner) override;
    std::optional<QString> windowName(quint32 windowID) override;
    std::optional<QString> accessibilityWindowTitle(
        const FrontApplication& application, std::optional<quint32> mainWindow) override;
    bool isScreenCapturePermitted() override;
    bool isAccessibilityTrusted() override;

    // The host process of a window's client as the server recorded it; none without the
    // X Resource extension or for a client over the network.
    std::optional<qint64> hostProcess(quint32 window);

private:
    struct Connection;

    Connection* connection();

    SessionBusReadings& session();

    Environment m_environment;
    Services m_services;
    std::unique_ptr<Connection> m_connection;
    bool m_locked = false; // the last front-application read found the session locked
    bool m_connectFailed = false;
    bool m_idleUnreadableLogged = false;
};
