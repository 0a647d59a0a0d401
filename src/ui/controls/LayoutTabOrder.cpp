#include "ui/controls/LayoutTabOrder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QShortcut>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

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

// Whether `widget` stands in a branch drawn over `area` (a sheet of the window, an overlay
// raised above the editor): a later sibling of one of the area's ancestors that overlaps it.
bool drawnOver(const QWidget* widget, const QWidget* area)
{
    for (const QWidget* a = area; a && !a->isWindow(); a = a->parentWidget()) {
        const QWidget* parent = a->parentWidget();
        for (const QWidget* b = widget; b && b != parent; b = b->parentWidget()) {
            if (b->parentWidget() != parent)
                continue;
            if (b == a)
                return false;
            const QObjectList& siblings = parent->children();
            return siblings.indexOf(b) > siblings.indexOf(a) && b->geometry().intersects(a->geometry());
        }
    }
    return false;
}

// Keeps the pointer and the keyboard out of everything of a window but its shown held area.
class HeldInput final : public QObject {
public:
    using QObject::QObject;

    void add(QWidget* area, QWidget* scrim)
    {
        std::erase_if(m_areas, [area](const Held& h) { return !h.area || h.area == area; });
        m_areas.push_back({ area, scrim });
    }

    QWidget* shownIn(const QWidget* window) const
    {
        for (const Held& h : m_areas)
            if (holds(h) && h.area->window() == window)
                return h.area;
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
            break;
        default:
            return false;
        }
        if (event->type() == QEvent::Shortcut)
            return !m_areas.empty() && !shortcutReaches(watched);
        // Judged where the display hands the input to the window, before Qt picks a receiver.
        auto* handle = qobject_cast<QWindow*>(watched);
        if (!handle)
            return false;
        if (event->type() == QEvent::MouseButtonRelease) {
            // A release goes where its press went (Qt's implicit grab): a press begun inside the
            // editor ends there wherever the pointer is, and only a kept-out press keeps its release.
            const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
            const bool keptOut = m_keptOutPresses.testFlag(button);
            m_keptOutPresses.setFlag(button, false);
            return keptOut;
        }
        for (const Held& h : m_areas) {
            if (!holds(h) || h.area->window()->windowHandle() != handle)
                continue;
            QWidget* window = h.area->window();
            if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
                QWidget* target = window->focusWidget();
                if (reaches(h, target ? target : window))
                    return false;
                if (event->type() == QEvent::KeyRelease)
                    return true;
                // The keyboard got out (its control went away): a key brings it back in rather than
                // dying, Tab onto the first control (Backtab the last), any other to the first one.
                const int key = static_cast<QKeyEvent*>(event)->key();
                const bool back = key == Qt::Key_Backtab;
                if (!LayoutTabOrder::cycleWithin(h.area, !back))
                    return true;
                return key == Qt::Key_Tab || back;
            }
            const QPointF at = event->type() == QEvent::Wheel ? static_cast<QWheelEvent*>(event)->position()
                                                              : static_cast<QMouseEvent*>(event)->position();
            QWidget* target = window->childAt(at.toPoint());
            if (reaches(h, target ? target : window))
                return false;
            if (event->type() != QEvent::Wheel)
                m_keptOutPresses |= static_cast<QMouseEvent*>(event)->button();
            return true;
        }
        return false;
    }

private:
    struct Held {
        QPointer<QWidget> area;
        QPointer<QWidget> scrim;
    };
    std::vector<Held> m_areas;
    Qt::MouseButtons m_keptOutPresses;

    // Shown and not fading out: a closing editor lets the window go at once.
    static bool holds(const Held& h) { return h.area && h.area->isVisible() && !h.area->property("leaving").toBool(); }

    static bool reaches(const Held& h, const QWidget* target)
    {
        const auto within = [target](const QWidget* w) { return w && (w == target || w->isAncestorOf(target)); };
        return within(h.area) || within(h.scrim) || drawnOver(target, h.area);
    }

    // A shortcut of the program (quit, settings) still works, and one of the window or the page
    // that holds the area (they judge for themselves: Escape ends a trip drawn over the editor);
    // one of a part beside the area (the sidebar, the toolbar) does not.
    bool shortcutReaches(QObject* watched) const
    {
        QList<QObject*> owners;
        Qt::ShortcutContext context = Qt::WindowShortcut;
        if (auto* action = qobject_cast<QAction*>(watched)) {
            owners = action->associatedObjects();
            context = action->shortcutContext();
        } else if (auto* shortcut = qobject_cast<QShortcut*>(watched)) {
            owners = { shortcut->parent() };
            context = shortcut->context();
        } else {
            return true;
        }
        if (context == Qt::ApplicationShortcut)
            return true;
        for (QObject* owner : owners) {
            auto* widget = qobject_cast<QWidget*>(owner);
            if (!widget)
                continue;
            for (const Held& h : m_areas)
                if (holds(h) && h.area->window() == widget->window() && !reaches(h, widget)
                    && !widget->isAncestorOf(h.area))
                    return false;
        }
        return true;
    }
};

HeldInput* heldInput(bool make)
{
    static QPointer<HeldInput> held;
    if (!held && make && qApp) {
        held = new HeldInput(qApp);
        qApp->installEventFilter(held);
    }
    return held;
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

void holdTab(QWidget* area, QWidget* scrim)
{
    if (!area)
        return;
    area->setProperty(holdsTabProperty, true);
    if (HeldInput* held = heldInput(true))
        held->add(area, scrim);
}

QWidget* heldAreaIn(const QWidget* window)
{
    const HeldInput* held = heldInput(false);
    return held && window ? held->shownIn(window) : nullptr;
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
