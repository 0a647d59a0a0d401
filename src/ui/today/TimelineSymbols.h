#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>

// The few line symbols the Today screen draws (close, chevron, tray, tick in a circle),
// stroked with round ends in a given colour and size so they follow the design tokens.
namespace TimelineSymbols {

void xmark(QPainter& painter, const QPointF& centre, double size, const QColor& color, double lineWidth);
void chevronRight(QPainter& painter, const QPointF& centre, double size, const QColor& color, double lineWidth);
void tray(QPainter& painter, const QPointF& centre, double size, const QColor& color, double lineWidth);
void checkmarkCircle(QPainter& painter, const QPointF& centre, double size, const QColor& color, double lineWidth);

} // namespace TimelineSymbols
