#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

class QObject;

// X selections by which desktop services announce themselves on the display (a tray owns
// _NET_SYSTEM_TRAY_S0, a compositing manager _NET_WM_CM_S0).
namespace X11Selections {

// Whether a client owns the selection `name`; absent when the program is not on X11.
std::optional<bool> hasOwner(const QByteArray& name);

// Calls `changed` each time a client takes the selection `name` and says so to the root
// window (the MANAGER message a tray sends when it starts), and each time the window of the
// selection's owner goes (the tray quit), for as long as `owner` lives. Does nothing off X11.
void followOwner(const QByteArray& name, QObject* owner, std::function<void()> changed);

} // namespace X11Selections
