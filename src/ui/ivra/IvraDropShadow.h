#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <vector>

class QPainter;

// A soft shadow a companion view casts: its outline, blurred by `blur` and moved by
// `offset`, in the shadow colour.
struct IvraDropShadow {
    QPainterPath shape;
    qreal blur = 0;
    QPointF offset;
    qreal opacity = 1;

    friend bool operator==(const IvraDropShadow&, const IvraDropShadow&) = default;
    IvraDropShadow translated(QPointF by) const;
    // Where the shadow can be seen (the blur's reach around the moved outline).
    QRectF reach() const;
};

namespace IvraDropShadows {

// The blurred image of `shadow` (its outline moved to the origin) and its top-left corner
// relative to the outline's bounds. Kept by outline, blur and offset: a shadow seen before
// is not blurred again, whatever repaints it.
struct Rendered {
    QImage image;
    QPointF origin;
};
Rendered rendered(const IvraDropShadow& shadow);
void paint(QPainter& painter, const std::vector<IvraDropShadow>& shadows);

} // namespace IvraDropShadows
