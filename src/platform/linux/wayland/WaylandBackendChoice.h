#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What a Wayland session offers, read once at start (and again when reconnecting).
struct WaylandSessionFacts {
    QStringList globals; // interface names in the compositor's registry
    QStringList busNames; // names owned on the session bus
};

enum class WaylandWindowBackend {
    wlrForeignToplevel, // sway, labwc, wayfire, river...
    kwinScript, // KDE Plasma
    gnomeShellExtension, // GNOME Shell with our extension
};

enum class WaylandIdleBackend {
    extIdleNotify,
    kdeIdle, // org_kde_kwin_idle, older wlroots and KWin
    mutterIdleMonitor,
};

// Chooses by what the session offers, never by the desktop's name: the first backend
// whose global or bus name is there.
namespace WaylandBackendChoice {

std::optional<WaylandWindowBackend> windowBackend(const WaylandSessionFacts& facts);
std::optional<WaylandIdleBackend> idleBackend(const WaylandSessionFacts& facts);

// Whether the process runs in a Wayland session: not when the session type says X11,
// else when WAYLAND_DISPLAY is set or the session type says Wayland.
bool isWaylandSession(const QString& waylandDisplay, const QString& sessionType);
// The same for this process's environment.
bool isWaylandSession();

} // namespace WaylandBackendChoice
