#pragma once

// Scrolls every area that holds a control Tab (or Shift+Tab) moved the keyboard to, so the
// control comes into view. Qt does this only when Tab starts inside the same area; entering
// an area from outside left the control out of sight. Installed once for the application.
class QWidget;

namespace TabScrollFollower {

void install();
// The foot of `area`'s view that something lies over (the companion's bubble): a control the
// keyboard reaches is brought above it.
void setCoveredFoot(QWidget* area, int height);

} // namespace TabScrollFollower
