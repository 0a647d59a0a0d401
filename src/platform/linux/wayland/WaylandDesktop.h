#pragma once

#include "platform/linux/wayland/WaylandSourceSelection.h"
#include "platform/linux/wayland/WaylandWindowSystem.h"

#include <QDBusConnection>
#include <QString>

#include <memory>
#include <optional>

// Where this Wayland session's services are, as the process environment names them.
struct WaylandDesktopEnvironment {
    QString waylandDisplay; // a socket name under the runtime folder, or an absolute path
    QString runtimeDirectory; // XDG_RUNTIME_DIR
    QString x11Display; // Xwayland, for the host process of X11 windows
    QString swaySocket; // SWAYSOCK: sway's IPC, which knows each window's process
    QString dataHome; // XDG_DATA_HOME: where the GNOME Shell extension is installed
    std::optional<QDBusConnection> sessionBus;
    qint64 ownProcess = 0;

    static WaylandDesktopEnvironment current();
};

namespace WaylandDesktop {

// The window system of a Wayland session: the backend is chosen once the compositor and the
// session bus show what they offer.
std::unique_ptr<WaylandWindowSystem> makeWindowSystem(WaylandDesktopEnvironment environment,
    std::shared_ptr<SessionBusReadings> session = {}, std::shared_ptr<ApplicationNamer> namer = {});

// The factories behind `makeWindowSystem`, for the environment's services.
WaylandBackendFactories backendFactories(const WaylandDesktopEnvironment& environment);

} // namespace WaylandDesktop
