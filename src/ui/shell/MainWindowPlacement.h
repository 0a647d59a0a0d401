#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

// Where the main window first opens and how small it may get, on the screen it opens on.
namespace MainWindowPlacement {

struct Placement {
    QSize minimum; // of the window's contents
    QRect geometry; // of the window's contents, frame excluded
    friend bool operator==(const Placement&, const Placement&) = default;
};

// Centred in `available` (the screen's available geometry) at the preferred size. Where
// the screen is smaller than the window's minimum plus its frame, the minimum gives way so
// that the whole window, frame and status bar included, stays on the screen.
Placement place(const QRect& available, const QSize& preferred, const QSize& minimum, const QMargins& frame);

} // namespace MainWindowPlacement
