#pragma once

#include <QString>

#include <optional>

// Whether a captured event comes from this program's own windows, so that reviewing the day
// in them does not redraft it at every minute.
namespace OwnApplication {

// The desktop id: a Wayland compositor reports it as the window's app id.
inline constexpr QLatin1StringView desktopId { "app.pallamo.Pallamo" };

// The window class (X11: the application name) or the app id (Wayland: the desktop id,
// with or without ".desktop"), trimmed, in any case.
bool isOwnWindowClass(const std::optional<QString>& windowClass, const QString& applicationName);

} // namespace OwnApplication
