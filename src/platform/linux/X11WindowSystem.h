#pragma once

#include "capture/ActivityWindowSystem.h"

#include <QString>

#include <memory>

// The desktop as an X11 server reports it: the active window of the window manager's
// root properties, its process and class, the client window list and the input idle time
// of the screen saver extension. Holds one connection, reopened after it breaks.
class X11WindowSystem final : public ActivityWindowSystem {
public:
    struct Environment {
        QString display; // empty: no display
        bool isWayland = false;

        static Environment current();
    };

    explicit X11WindowSystem(Environment environment = Environment::current());
    ~X11WindowSystem() override;

    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    std::optional<CaptureSessionProblem> sessionProblem() override;
    double secondsSinceLastInput() override;
    std::optional<FrontApplication> frontApplication() override;
    std::optional<std::vector<WindowListEntry>> windowList(std::optional<qint32> owner) override;
    std::optional<QString> windowName(quint32 windowID) override;
    std::optional<QString> accessibilityWindowTitle(
        const FrontApplication& application, std::optional<quint32> mainWindow) override;
    bool isScreenCapturePermitted() override;
    bool isAccessibilityTrusted() override;

private:
    struct Connection;

    Connection* connection();

    Environment m_environment;
    std::unique_ptr<Connection> m_connection;
    bool m_connectFailed = false;
    bool m_idleUnreadableLogged = false;
};
