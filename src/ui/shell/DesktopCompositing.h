#pragma once

#include <QRectF>

class QPainterPath;
class QWidget;

// Whether the desktop blends translucent windows. An X11 session without a compositing
// manager paints their clear parts black, so floating panels then cut their own shape.
namespace DesktopCompositing {

bool translucentWindowsBlend();

// Cuts a floating window to the rounded rectangle `shape` when the desktop does not blend
// translucent windows; otherwise leaves it unshaped.
void shapeWhereNotBlended(QWidget* window, const QRectF& shape, qreal radius);
// The same for a window that asked `translucentWindowsBlend()` itself when it was shown.
void shapeWhereNotBlended(QWidget* window, const QRectF& shape, qreal radius, bool blends);
// The same for any outline (the top panel's is square at the top).
void shapeWhereNotBlended(QWidget* window, const QPainterPath& shape);

} // namespace DesktopCompositing
