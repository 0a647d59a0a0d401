#include "ui/controls/OutlinedControl.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// Installed on an ancestor: after the ancestor's own painting and before its children's, the
// registered controls' shapes, whose outer halves only the ancestor has room for.
class OutlineBehind : public QObject {
public:
    static constexpr const char* name = "outlineBehind";
    explicit OutlineBehind(QWidget* ancestor)
        : QObject(ancestor)
    {
        setObjectName(QLatin1String(name));
        ancestor->installEventFilter(this);
    }
    // False when the control was already registered.
    bool add(QWidget* control)
    {
        for (const auto& c : m_controls)
            if (c == control)
                return false;
        m_controls.emplace_back(control);
        return true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || watched != parent())
            return false;
        auto* ancestor = static_cast<QWidget*>(watched);
        static_cast<QObject*>(ancestor)->event(event);
        QPainter painter(ancestor);
        std::erase_if(m_controls, [](const QPointer<QWidget>& c) { return c.isNull(); });
        for (const auto& c : m_controls) {
            if (!ancestor->isAncestorOf(c) || !c->isVisibleTo(ancestor))
                continue;
            // Only what lies outside the control: inside, its own paint draws the shape, and a
            // translucent fill painted twice would show darker.
            const QRect frame(c->mapTo(ancestor, QPoint()), c->size());
            painter.save();
            painter.setClipRegion(QRegion(frame.adjusted(-2, -2, 2, 2)) - QRegion(frame));
            painter.translate(frame.topLeft());
            dynamic_cast<const OutlinedControl*>(c.data())->paintOutlinedShape(painter);
            painter.restore();
        }
        return true;
    }

private:
    std::vector<QPointer<QWidget>> m_controls;
};

// The nearest ancestor whose rectangle holds the control's with a point to spare around it.
QWidget* roomyAncestor(QWidget* self, QRect* area)
{
    QWidget* ancestor = self->parentWidget();
    QRect r = self->geometry().adjusted(-1, -1, 1, 1);
    while (ancestor && !ancestor->rect().contains(r) && !ancestor->isWindow() && ancestor->parentWidget()) {
        r.translate(ancestor->pos());
        ancestor = ancestor->parentWidget();
    }
    if (area)
        *area = r;
    return ancestor;
}

} // namespace

void OutlinedControl::keepOutlineBehind(QWidget* self)
{
    QRect area;
    QWidget* ancestor = roomyAncestor(self, &area);
    if (!ancestor || (m_behind && m_behind->parent() == ancestor))
        return;
    auto* behind = static_cast<OutlineBehind*>(
        ancestor->findChild<QObject*>(QLatin1String(OutlineBehind::name), Qt::FindDirectChildrenOnly));
    if (!behind)
        behind = new OutlineBehind(ancestor);
    m_behind = behind;
    // The ancestor painted before it knew the control: once more, with the outer half.
    if (behind->add(self))
        ancestor->update(area);
}

void OutlinedControl::updateOutlineBehind(QWidget* self)
{
    QRect area;
    // A point lower too: a pressed control may sink by one.
    if (QWidget* ancestor = roomyAncestor(self, &area))
        ancestor->update(area.adjusted(0, 0, 0, 1));
}
