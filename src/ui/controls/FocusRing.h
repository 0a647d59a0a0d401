#pragma once

#include <QRectF>

class QColor;
class QString;
class QPainter;
class QWidget;

// The one ring a self-painting control draws while it holds the keyboard: a 2-point stroke
// of the signal blue, which reads on every surface of the dark palette (the control border
// grey did not). Every control paints it through here, so the rings stay alike.
namespace FocusRing {

inline constexpr qreal width = 2;
const QColor& color();

// Strokes the ring along the inside of `bounds`, so no part of it is clipped.
void stroke(QPainter& painter, const QRectF& bounds, qreal radius);
// Strokes it when `widget` has the keyboard focus and takes focus at all.
void paint(QPainter& painter, const QWidget* widget, const QRectF& bounds, qreal radius);
bool shows(const QWidget* widget);
// The same ring for a control drawn by a style sheet: the rule to append for `type` (e.g.
// "QToolButton"). Its border is kept, transparent, while unfocused, so focus moves nothing.
QString styleSheet(const char* type, int radius);

} // namespace FocusRing
