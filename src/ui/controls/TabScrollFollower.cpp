#include "ui/controls/TabScrollFollower.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>

namespace {

const char* const coveredProperty = "tabScrollCoveredFoot";

class Follower final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType())
            return false;
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        // Innermost first, so an outer area scrolls to where the inner one left the control.
        for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            // Not the area's whole content (a long lane keeps where it stands), nor a control
            // taller than the view, which would only jump to its top.
            auto* area = qobject_cast<QScrollArea*>(up);
            if (area && area->widget() && area->widget() != widget && area->widget()->isAncestorOf(widget)
                && widget->height() <= area->viewport()->height()) {
                area->ensureWidgetVisible(widget, 8, 8);
                const int foot = area->property(coveredProperty).toInt();
                const int bottom = widget->mapTo(area->viewport(), QPoint(0, widget->height())).y();
                const int limit = area->viewport()->height() - foot - 8;
                if (foot > 0 && bottom > limit && widget->height() <= limit)
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + bottom - limit);
            }
        }
        return false;
    }
};

} // namespace

void TabScrollFollower::setCoveredFoot(QWidget* area, int height)
{
    if (area)
        area->setProperty(coveredProperty, height);
}

void TabScrollFollower::install()
{
    static Follower* follower = nullptr;
    if (follower || !qApp)
        return;
    follower = new Follower(qApp);
    qApp->installEventFilter(follower);
}
