#pragma once

#include <QStringList>
#include <QUrl>

#include <vector>

// What a launch's arguments (without the program path) ask of the window application.
namespace LaunchArguments {

inline constexpr auto callbackScheme = "pallamo";

// The "pallamo:" addresses among the arguments, in order; every other argument is left
// alone (the desktop and the browser pass files and switches this build does not know).
std::vector<QUrl> callbackURLs(const QStringList& arguments);

} // namespace LaunchArguments
