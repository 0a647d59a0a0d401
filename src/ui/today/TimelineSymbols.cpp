#include "ui/today/TimelineSymbols.h"

#include <QPainterPath>

namespace TimelineSymbols {

namespace {

void stroke(QPainter& painter, const QPainterPath& path, const QColor& color, double lineWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.restore();
}

} // namespace

void xmark(QPainter& painter, const QPointF& c, double size, const QColor& color, double lineWidth)
{
    const double h = size / 2;
    QPainterPath path;
    path.moveTo(c + QPointF(-h, -h));
    path.lineTo(c + QPointF(h, h));
    path.moveTo(c + QPointF(h, -h));
    path.lineTo(c + QPointF(-h, h));
    stroke(painter, path, color, lineWidth);
}

void chevronRight(QPainter& painter, const QPointF& c, double size, const QColor& color, double lineWidth)
{
    const double h = size / 2;
    QPainterPath path;
    path.moveTo(c + QPointF(-h * 0.45, -h));
    path.lineTo(c + QPointF(h * 0.45, 0));
    path.lineTo(c + QPointF(-h * 0.45, h));
    stroke(painter, path, color, lineWidth);
}

void tray(QPainter& painter, const QPointF& c, double size, const QColor& color, double lineWidth)
{
    const double w = size / 2;
    const double h = size * 0.4;
    QPainterPath path;
    // The open box, with the dip of the tray's front in the middle.
    path.moveTo(c + QPointF(-w, 0));
    path.lineTo(c + QPointF(-w * 0.72, -h));
    path.lineTo(c + QPointF(w * 0.72, -h));
    path.lineTo(c + QPointF(w, 0));
    path.lineTo(c + QPointF(w, h));
    path.lineTo(c + QPointF(-w, h));
    path.closeSubpath();
    path.moveTo(c + QPointF(-w, 0));
    path.lineTo(c + QPointF(-w * 0.35, 0));
    path.lineTo(c + QPointF(-w * 0.25, h * 0.45));
    path.lineTo(c + QPointF(w * 0.25, h * 0.45));
    path.lineTo(c + QPointF(w * 0.35, 0));
    path.lineTo(c + QPointF(w, 0));
    stroke(painter, path, color, lineWidth);
}

void checkmarkCircle(QPainter& painter, const QPointF& c, double size, const QColor& color, double lineWidth)
{
    const double r = size / 2;
    QPainterPath path;
    path.addEllipse(c, r, r);
    path.moveTo(c + QPointF(-r * 0.45, r * 0.02));
    path.lineTo(c + QPointF(-r * 0.1, r * 0.36));
    path.lineTo(c + QPointF(r * 0.48, -r * 0.32));
    stroke(painter, path, color, lineWidth);
}

} // namespace TimelineSymbols
