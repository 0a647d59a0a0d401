#pragma once

class AppStore;
class MainWindow;
class QAction;

// The main window's "洞察" action (Ctrl+I, this window only): it opens the insights section.
namespace InsightsShortcut {

// Whether the window can take it now: the shell is shown (not the sign-in gate nor the first
// run), the
// settings page is closed and no sheet is open over the window.
bool isAvailable(const MainWindow& window, const AppStore& store);
// Adds the action to the window; its enabled state follows `isAvailable`.
QAction* install(MainWindow& window, AppStore& store);

} // namespace InsightsShortcut
