#include "ui/controls/OutlineStroke.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace OutlineStroke {

qreal deviceScale(const QPainter& painter)
{
    // The device transform carries the scale a widget rendered into a larger image is painted
    // at, which its own device's ratio does not.
    const QTransform t = painter.deviceTransform();
    return std::hypot(t.m11(), t.m12());
}

bool centredOnEdge(const QPainter& painter)
{
    // Fractional scales below 2 count as 1: half a line outside would still blur.
    return deviceScale(painter) >= 2 - 1e-6;
}

QRectF strokeRect(const QPainter& painter, const QRectF& shape, qreal width, Lie lie)
{
    if (lie == Lie::onEdge && width == 1 && centredOnEdge(painter))
        return shape;
    const qreal d = width / 2;
    return shape.adjusted(d, d, -d, -d);
}

qreal strokeRadius(qreal radius, const QRectF& shape, const QRectF& strokeRect)
{
    const qreal inset = std::max(0.0, strokeRect.left() - shape.left());
    return std::max(0.0, radius - inset);
}

void strokePath(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    if (!color.isValid() || color.alpha() == 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (centredOnEdge(painter)) {
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    } else {
        // The inner half of a 2-point line is the 1-point band just inside the edge, whatever
        // the path's curves.
        QPainterPathStroker stroker;
        stroker.setWidth(2);
        painter.fillPath(stroker.createStroke(shape).intersected(shape), color);
    }
    painter.restore();
}

} // namespace OutlineStroke
