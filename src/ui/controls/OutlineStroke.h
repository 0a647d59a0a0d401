#pragma once

#include <QRectF>

class QColor;
class QPainterPath;

class QPainter;

// Where a shape's outline lies: the one rule every painter of an outline asks.
namespace OutlineStroke {

enum class Lie {
    // Centred on the shape's edge, as a stroke is: at a device scale of 2 and more one device
    // pixel outside and one inside; below that, where a centred line would blur over two rows at
    // half strength, on the one row just inside the edge.
    onEdge,
    // Inside the edge at every scale.
    inside,
};

// Device pixels per point of what `painter` draws on now (its device, the window's scale and the
// painter's own transform together).
qreal deviceScale(const QPainter& painter);

// Whether a 1-point line on the edge is centred on it (scale 2 and more) rather than laid on the
// row inside it.
bool centredOnEdge(const QPainter& painter);

// The rectangle a pen of `width` strokes so that the outline of `shape` lies as `lie` asks.
// Only a 1-point line follows the scale; a wider line lies inside, as its own geometry says.
QRectF strokeRect(const QPainter& painter, const QRectF& shape, qreal width, Lie lie = Lie::onEdge);

// The corner radius of `strokeRect` that keeps the line concentric with the shape's corners of
// `radius` (already fitted to the shape).
qreal strokeRadius(qreal radius, const QRectF& shape, const QRectF& strokeRect);

// Strokes `shape`, any path, with a 1-point line on its edge by the same rule: centred at a
// scale of 2 and more, below that the one row inside the edge.
void strokePath(QPainter& painter, const QPainterPath& shape, const QColor& color);

} // namespace OutlineStroke
