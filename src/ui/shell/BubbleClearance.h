#pragma once

#include <QRect>

class QWidget;

// The companion's bubble lies over the page's foot. A page keeps its height; each scrolling
// area that reaches under the bubble gives its content room at the end instead, so its last
// rows can be scrolled clear of the bubble.
class QScrollArea;

namespace BubbleClearance {

// A scrolling area that sizes its own content (the day's lane) takes the room itself.
class OwnSizedArea {
public:
    // Empty room below the content's end; 0 takes it away.
    virtual void setEndRoom(int room) = 0;

protected:
    ~OwnSizedArea() = default;
};

// The room a scrolling area whose viewport is `viewport` needs at the end of its content to
// bring its last row above `bubble` (both in one widget's coordinates); 0 when the bubble does
// not reach into the viewport.
int room(const QRect& viewport, const QRect& bubble);

// Gives every outermost scrolling area under `page` the room `bubble` (in `frame`'s
// coordinates; empty: no bubble) asks of it: a resizable one below its content's own bottom
// margin, one that sizes its own content through `OwnSizedArea`. A resizable one the bubble
// reaches into takes the keyboard, so what lies under the bubble scrolls clear of it by keys.
void apply(QWidget* page, QWidget* frame, const QRect& bubble);
// The same over `areas`, the page's scrolling areas as its caller found them.
void apply(const QList<QScrollArea*>& areas, QWidget* page, QWidget* frame, const QRect& bubble);

} // namespace BubbleClearance
