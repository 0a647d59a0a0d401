#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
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
// A rounded rectangle filled and/or stroked with a 1 px line that stays on whole pixels.
void roundedRect(QPainter& painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& stroke = {},
    qreal strokeWidth = 1);
// A popover's rounded body with its arrow on the top or bottom edge, the tip at `tipX`, filled and
// stroked with a 1 px control border; `rect` holds the arrow too.
void arrowPopover(QPainter& painter, const QRect& rect, int arrow, qreal tipX, bool arrowOnTop, const QColor& fill);
// The outline `arrowPopover` fills: a window cuts itself to it where the desktop does not blend.
QPainterPath arrowPopoverPath(const QRect& rect, int arrow, qreal tipX, bool arrowOnTop);
// A 1 px rectangle in `color`: the dividers and hairlines between sections.
QWidget* hairline(const QColor& color, QWidget* parent = nullptr);

// A frameless, transparent scroll area with a thin scroll bar in the panel's colours.
QScrollArea* scrollArea(QWidget* parent, bool showsIndicators);
// Puts `content` into the scroll area without a background of its own.
void setScrollContent(QScrollArea* scroll, QWidget* content);

} // namespace DrawerPainting
