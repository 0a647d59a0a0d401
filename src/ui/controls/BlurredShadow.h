#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

class QPainter;

// The one soft shadow (or glow) the program paints itself, where a widget cannot carry a Qt
// drop-shadow effect (it already has another effect, or the shadow belongs to a shape it
// paints): the shape's silhouette blurred, tinted and moved. `radius` is the shadow's radius,
// the same number a Qt drop-shadow effect is given twice of as its blur radius; the blur is a
// Gaussian of sigma radius / 2 (three box passes, at a quarter of the resolution for wide ones).
namespace BlurredShadow {

struct Look {
    QColor colour;
    qreal radius = 0;
    QPointF offset;

    friend bool operator==(const Look&, const Look&) = default;
};

// The tinted, blurred silhouette at the blur's own resolution (a quarter for a wide shadow,
// drawn at four times its size) and where its top left goes, offset included.
QImage render(const QPainterPath& shape, const Look& look, QPointF* topLeft);
// Paints it. Kept by shape, radius, offset and colour: a shadow seen before is not blurred
// again, whatever repaints it.
void paint(QPainter& painter, const QPainterPath& shape, const Look& look);
// The shadow of a picture's opaque parts (a symbol), drawn into `target`.
void paintImage(QPainter& painter, const QImage& image, const QRectF& target, const Look& look);
// Where the shadow of `shape` can be seen: the blur's reach around the moved shape.
QRectF reach(const QRectF& shape, const Look& look);
// A rounded rectangle's shadow, the common case.
void paintRounded(QPainter& painter, const QRectF& rect, qreal cornerRadius, const Look& look);
// Blurs a picture in place, every channel, by a blur of `radius` pixels read as a shadow's
// radius is (a Gaussian of sigma radius / 2, three box passes); what lies beyond its edges
// counts as transparent.
void blurImage(QImage& image, qreal radius);

} // namespace BlurredShadow
