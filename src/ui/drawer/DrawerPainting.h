#pragma once

#include "ui/controls/OutlineStroke.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPoint>
#include <QRectF>
#include <QSize>
#include <QString>

class QLabel;
class QScrollArea;
class QPainter;
class QWidget;

// Small shared pieces of the drawer's painted controls.
namespace DrawerPainting {

// The system font at a token size and weight; `monospaced` for figures that must line up.
QFont font(int pixelSize, QFont::Weight weight, bool monospaced = false);
// A label that shows outside text verbatim (never rich text) in a token font and colour.
QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent = nullptr);
void setLabelColor(QLabel* label, const QColor& color);
// The same on one line: the text keeps its whole value and is cut with an ellipsis at its
// tail where the width is too small; it never asks for more width than it is given.
QLabel* oneLineLabel(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color,
    QWidget* parent = nullptr);
// The whole width `text` needs on one line in `font`, rounded up, so a control as wide as its
// content never cuts it.
int textWidth(const QFont& font, const QString& text);
// A rounded rectangle filled over its whole shape and/or outlined: a 1-point line lies where
// OutlineStroke's rule puts it (on the edge, its outer half at a scale of 2 painted by an
// ancestor for an OutlinedControl; or inside), a wider one inside the edge.
void roundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke = {},
    qreal strokeWidth = 1, OutlineStroke::Lie lie = OutlineStroke::Lie::onEdge);
// A popover's rounded body with its arrow on the top or bottom edge, the tip at `tipX`, filled and
// stroked with a 1 px control border; `rect` holds the arrow too.
void arrowPopover(QPainter& painter, const QRect& rect, int arrow, qreal tipX, bool arrowOnTop, const QColor& fill);
// The outline `arrowPopover` fills: a window cuts itself to it where the desktop does not blend.
QPainterPath arrowPopoverPath(const QRect& rect, int arrow, qreal tipX, bool arrowOnTop);
// Where an arrowed popover of `size` opens for `anchor`: centred `gap` below it with the arrow on
// the anchor's bottom edge, or above it when the screen has no room below; kept on the screen.
// With `preferAbove` the other way round: above, the arrow on the anchor's top edge, unless the
// screen has no room above.
struct ArrowPlacement {
    QPoint at; // global top-left
    qreal tipX = 0; // the arrow's tip, in the popover
    bool arrowOnTop = true;
};
ArrowPlacement arrowPlacement(const QWidget* anchor, QSize size, int gap, bool preferAbove = false);
// A 1 px rectangle in `color`: the dividers and hairlines between sections.
QWidget* hairline(const QColor& color, QWidget* parent = nullptr);

// A frameless, transparent scroll area with a thin scroll bar in the panel's colours.
QScrollArea* scrollArea(QWidget* parent, bool showsIndicators);
// Puts `content` into the scroll area without a background of its own.
void setScrollContent(QScrollArea* scroll, QWidget* content);

} // namespace DrawerPainting
