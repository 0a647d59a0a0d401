#pragma once

#include <functional>

// The user's request for window titles (the first-run title step) reaches the session's
// window source through this one handler, which the desktop's sampler registers while it
// lives: a refused KWin script is loaded again, our GNOME Shell extension is asked to be
// enabled again. Main thread only.
namespace WindowTitleRequests {

void setHandler(std::function<void()> handler);
// Does nothing while no sampler is registered (tests, a store without capture).
void askAgain();

} // namespace WindowTitleRequests
