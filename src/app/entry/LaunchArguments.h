#pragma once

#include <QStringList>
#include <QUrl>

#include <vector>

// What a launch's arguments (without the program path) ask of the window application.
namespace LaunchArguments {

inline constexpr auto callbackScheme = "pallamo";

// The "pallamo:" addresses among the arguments, in order and as written (the sign-in judges
// their scheme and host exactly, which a QUrl would lower); every other argument is left
// alone (the desktop and the browser pass files and switches this build does not know).
std::vector<QString> callbackURLs(const QStringList& arguments);

} // namespace LaunchArguments
