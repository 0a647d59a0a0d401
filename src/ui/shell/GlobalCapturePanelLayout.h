#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// The quick-capture panel's geometry, in Qt's global screen coordinates: origin at the
// top left of the virtual desktop, y growing downwards. A panel is placed by its top-left
// corner, which is also what is remembered for a note panel. Pure.
namespace GlobalCapturePanelLayout {

inline constexpr double panelWidth = 580;
inline constexpr double todoPanelHeight = 210;
inline constexpr double noteMinimumPanelHeight = 260;
inline constexpr double noteMaximumPanelHeight = 520;
inline constexpr double screenVerticalInset = 64;
inline constexpr double verticalOffset = 56;

// Centred across, its centre `verticalOffset` above the middle of the visible frame.
QPointF centredTopLeft(const QSizeF& panelSize, const QRectF& visibleFrame);

// The top-left corner pulled inside the visible frame; a panel too wide starts at the left
// edge, one too tall keeps its bottom on the frame's bottom edge and reaches past the top.
// Both coordinates floored.
QPointF constrainedTopLeft(const QPointF& topLeft, const QSizeF& panelSize, const QRectF& visibleFrame);

// The height a note panel takes for content that wants `contentHeight`, on a screen whose
// visible frame is `visibleHeight` high: 260...520, and no taller than the frame less 64
// unless that is below 260. Nothing for a height that is not finite.
std::optional<double> noteTargetHeight(double contentHeight, double visibleHeight);

// The height a todo panel takes: 210, or taller when its content wants more (a save that did
// not take says so on the card). Nothing for a height that is not finite.
std::optional<double> todoTargetHeight(double contentHeight);

// Whether a height change is worth making (more than 1 point).
bool isMeaningfulHeightChange(double current, double target);

// The first of `visibleFrames` that the panel would touch standing at `topLeft`.
std::optional<int> screenContaining(
    const QPointF& topLeft, const QSizeF& panelSize, const std::vector<QRectF>& visibleFrames);

// The first of `frames` (whole screens) that holds `pointer`; else `primary` when there
// is one; else the first screen; none without screens.
std::optional<int> screenUnderPointer(
    const QPointF& pointer, const std::vector<QRectF>& frames, std::optional<int> primary);

// A corner is kept only when both coordinates are finite.
bool isStorableCorner(const QPointF& topLeft);

} // namespace GlobalCapturePanelLayout
