#include "ui/controls/LayoutTabOrder.h"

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

} // namespace LayoutTabOrder
