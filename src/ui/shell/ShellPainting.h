#pragma once

#include "ui/controls/OutlineStroke.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QStringList>

// Small drawing helpers the shell's custom-painted widgets share.
namespace ShellPainting {

// The families of the interface font, best first.
QStringList interfaceFamilies();

// Makes the interface families the application's default font.
void applyApplicationFont();

// The interface font at a pixel size and weight; `monospace` uses the fixed-pitch family.
QFont font(int pixelSize, QFont::Weight weight = QFont::Normal, bool monospace = false);

// A rounded rectangle with the radius clamped so ends stay round and sides straight.
void fillRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color);
// Its outline: a 1-point line lies where OutlineStroke's rule puts it (on the edge, or inside);
// a wider one inside the edge.
void strokeRounded(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width = 1,
    OutlineStroke::Lie lie = OutlineStroke::Lie::onEdge);

// A widget background in one colour (the widget must not auto-fill).
void fillBackground(QPainter& painter, const QRect& rect, const QColor& color);

} // namespace ShellPainting
