#pragma once

#include <functional>

class AppStore;

// The one way to settings, for the "设置…" command and the tray's item: open the main window
// (the callback may do nothing), bring the window titled "Pallamo" forward when there is one,
// then ask the store for the settings section, which presents the page.
namespace SettingsNavigation {

void open(AppStore& store, const std::function<void()>& openMainWindow);

} // namespace SettingsNavigation
