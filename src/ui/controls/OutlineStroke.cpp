#include "ui/controls/OutlineStroke.h"

#include <QPainter>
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

} // namespace OutlineStroke
