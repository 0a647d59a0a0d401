#include "ui/notch/NotchShapes.h"
#include "ui/controls/OutlineStroke.h"

#include <algorithm>

namespace NotchShapes {

QPainterPath topAnchored(const QRectF& rect, double cornerRadius)
{
    const double r = std::max(0.0, std::min({ rect.width() / 2, rect.height() / 2, cornerRadius }));
    QPainterPath path;
    path.moveTo(rect.topLeft());
    path.lineTo(rect.topRight());
    path.lineTo(rect.right(), rect.bottom() - r);
    path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
    path.lineTo(rect.left() + r, rect.bottom());
    path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), -90, -90);
    path.closeSubpath();
    return path;
}

QPainterPath surface(const QRectF& rect, bool isExpanded)
{
    return topAnchored(rect, isExpanded ? expandedCornerRadius : compactCornerRadius);
}

double motionMaskRadius(double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    return compactCornerRadius + p * (expandedCornerRadius - compactCornerRadius);
}

QRectF motionMaskRect(const QRectF& rect, double progress, QSizeF compactSize)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    const double w = compactSize.width() + p * (rect.width() - compactSize.width());
    const double h = compactSize.height() + p * (rect.height() - compactSize.height());
    return QRectF(rect.center().x() - w / 2, rect.top(), w, h);
}

QPainterPath motionMask(const QRectF& rect, double progress, QSizeF compactSize)
{
    return topAnchored(motionMaskRect(rect, progress, compactSize), motionMaskRadius(progress));
}

QPainterPath motionMaskBorder(const QPainter& painter, const QRectF& rect, double progress, QSizeF compactSize)
{
    const QRectF shape = motionMaskRect(rect, progress, compactSize);
    const QRectF line = OutlineStroke::strokeRect(painter, shape, 1);
    const double radius = std::min({ shape.width() / 2, shape.height() / 2, motionMaskRadius(progress) });
    return topAnchored(line, OutlineStroke::strokeRadius(radius, shape, line));
}

} // namespace NotchShapes
