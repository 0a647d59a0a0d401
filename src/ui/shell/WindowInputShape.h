#pragma once

#include <QRegion>

class QWidget;

// Where a window of ours takes pointer input; a press elsewhere in it goes to whatever lies
// below, as if the window were not there. X11: the SHAPE extension's input region;
// Wayland: the surface's input region; elsewhere (offscreen) nothing happens.
namespace WindowInputShape {

// `region` in the window's own coordinates; empty: the whole window takes input again.
void set(QWidget* window, const QRegion& region);

} // namespace WindowInputShape
