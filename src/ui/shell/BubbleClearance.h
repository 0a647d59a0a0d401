#pragma once

#include <QRect>

class QWidget;

// The companion's bubble lies over the page's foot. A page keeps its height; each scrolling
// area that reaches under the bubble gives its content room at the end instead, so its last
// rows can be scrolled clear of the bubble.
namespace BubbleClearance {

// The room a scrolling area whose viewport is `viewport` needs at the end of its content to
// bring its last row above `bubble` (both in one widget's coordinates); 0 when the bubble does
// not reach into the viewport.
int room(const QRect& viewport, const QRect& bubble);

// Gives every outermost resizable scrolling area under `page` the room `bubble` (in `frame`'s
// coordinates; empty: no bubble) asks of it, below its content's own bottom margin.
void apply(QWidget* page, QWidget* frame, const QRect& bubble);

} // namespace BubbleClearance
