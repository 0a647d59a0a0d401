#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// The token a launcher gives the program it starts, so that the window it brings up may take
// the focus: XDG_ACTIVATION_TOKEN on Wayland (xdg-activation), DESKTOP_STARTUP_ID on X11
// (startup notification). A later launch hands it to the running instance with its arguments.
namespace LaunchActivation {

// The Wayland token first, else the X11 startup id; empty when the launcher gave none.
QString token(const QProcessEnvironment& environment);

// The X server time at the end of a startup id ("<anything>_TIME<digits>"), if it has one.
std::optional<quint32> startupTime(const QString& startupId);

// X11: ends the launcher's startup feedback for `startupId` and asks the window manager to
// activate `window` as of the launch's time. `connection` is an xcb_connection_t; nothing
// happens without one or without a window.
void activateX11(void* connection, quint32 window, const QString& startupId);

} // namespace LaunchActivation
