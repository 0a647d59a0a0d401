#include "ui/controls/LayoutTabOrder.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace {

bool takesTab(const QWidget* widget)
{
    return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() && !widget->isWindow();
}

void collect(const QLayout* layout, std::vector<QWidget*>& out);

void collect(QWidget* widget, std::vector<QWidget*>& out)
{
    if (widget->isWindow())
        return;
    if (takesTab(widget))
        out.push_back(widget);
    if (const QLayout* own = widget->layout()) {
        collect(own, out);
        return;
    }
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (takesTab(child) && child->window() == widget->window())
            out.push_back(child);
    }
}

void collect(const QLayout* layout, std::vector<QWidget*>& out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (QWidget* widget = item->widget())
            collect(widget, out);
        else if (const QLayout* inner = item->layout())
            collect(inner, out);
    }
}

// Whether Tab already goes from `from` straight to `to`; a short look, since a pair that is
// far apart is cheaper to chain again than to walk.
bool tabGoesStraight(QWidget* from, QWidget* to)
{
    QWidget* next = from->nextInFocusChain();
    for (int step = 0; step < 32 && next && next != from; ++step, next = next->nextInFocusChain()) {
        if (next->focusPolicy() & Qt::TabFocus)
            return next == to;
    }
    return false;
}

constexpr const char* holdsTabProperty = "layoutTabOrderHoldsTab";

} // namespace

namespace LayoutTabOrder {

std::vector<QWidget*> widgets(const QLayout* layout)
{
    std::vector<QWidget*> out;
    if (layout)
        collect(layout, out);
    return out;
}

void follow(QWidget* after, const std::vector<QWidget*>& chain)
{
    // Qt chains only widgets that take focus; a place in the chain that takes none itself (a
    // scroll area Tab passes by) lends its policy for the linking, which outlasts it.
    const Qt::FocusPolicy policy = after ? after->focusPolicy() : Qt::NoFocus;
    if (after && policy == Qt::NoFocus)
        after->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = after;
    for (QWidget* widget : chain) {
        if (previous && previous != widget && !tabGoesStraight(previous, widget))
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
    if (after && policy == Qt::NoFocus)
        after->setFocusPolicy(policy);
}

QWidget* stopBefore(QWidget* widget)
{
    for (QWidget* step = widget->previousInFocusChain(); step && step != widget;
         step = step->previousInFocusChain()) {
        if (takesTab(step) && !widget->isAncestorOf(step))
            return step;
    }
    return nullptr;
}

bool cycleWithin(QWidget* area, bool next)
{
    if (!area)
        return false;
    const auto isStop = [area](QWidget* w) {
        // A part that hands its focus on (a date field's text) would give it back to the field
        // Tab is leaving, which then starts over at its first part: Tab never left it.
        return w != area && area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()
            && w->isVisibleTo(area) && w->isEnabled() && w->window() == area->window();
    };
    QWidget* first = nullptr;
    for (QWidget* child : area->findChildren<QWidget*>()) {
        if (isStop(child)) {
            first = child;
            break;
        }
    }
    if (!first)
        return false;
    // Qt's own order: follow the chain from the current widget, keeping to the area.
    QWidget* current = QApplication::focusWidget();
    QWidget* w = current && area->isAncestorOf(current) ? current : area;
    for (int guard = 0; guard < 10000 && w; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w && isStop(w)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        if (w == current)
            break;
    }
    first->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void holdTab(QWidget* area)
{
    if (area)
        area->setProperty(holdsTabProperty, true);
}

QWidget* heldAreaOf(const QWidget* widget)
{
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property(holdsTabProperty).toBool() && w->isVisible())
            return const_cast<QWidget*>(w);
    }
    return nullptr;
}

} // namespace LayoutTabOrder
