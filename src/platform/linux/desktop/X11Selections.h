#pragma once

#include <QByteArray>

#include <optional>

// X selections by which desktop services announce themselves on the display (a tray owns
// _NET_SYSTEM_TRAY_S0, a compositing manager _NET_WM_CM_S0).
namespace X11Selections {

// Whether a client owns the selection `name`; absent when the program is not on X11.
std::optional<bool> hasOwner(const QByteArray& name);

} // namespace X11Selections
