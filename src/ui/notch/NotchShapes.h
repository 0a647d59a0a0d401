#pragma once

#include <QPainterPath>
#include <QRectF>
#include <QSizeF>

class QPainter;

// The outlines of the top panel's surface: square at the top, flush with the screen's top
// edge, rounded at the two lower corners.
namespace NotchShapes {

inline constexpr double compactCornerRadius = 20;
inline constexpr double expandedCornerRadius = 22;

// The radius is limited to half the width and half the height.
QPainterPath topAnchored(const QRectF& rect, double cornerRadius);
QPainterPath surface(const QRectF& rect, bool isExpanded);
// Grows the compact outline (0) into `rect` (1) around the same top centre.
QPainterPath motionMask(const QRectF& rect, double progress, QSizeF compactSize);
// The rectangle and radius motionMask draws.
QRectF motionMaskRect(const QRectF& rect, double progress, QSizeF compactSize);
double motionMaskRadius(double progress);
// The path a 1-point pen strokes so that motionMask's border lies as every 1-point outline does
// (OutlineStroke): on the row inside the edge below a device scale of 2, centred on it from 2.
QPainterPath motionMaskBorder(const QPainter& painter, const QRectF& rect, double progress, QSizeF compactSize);

} // namespace NotchShapes
