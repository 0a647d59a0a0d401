#include "ui/controls/OutlinedControl.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/drawer/DrawerPainting.h"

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
        // Below a scale of 2 the line lies inside the control: nothing of it is out here.
        if (!OutlineStroke::centredOnEdge(painter))
            return true;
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
    // The ancestor painted before it knew the control: once more, with the outer half (on a
    // screen of a scale below 2 there is none; an image rendered larger paints it afresh).
    if (behind->add(self) && self->devicePixelRatioF() >= 2)
        ancestor->update(area);
}

void OutlinedControl::updateOutlineBehind(QWidget* self)
{
    if (self->devicePixelRatioF() < 2)
        return;
    QRect area;
    // A point lower too: a pressed control may sink by one.
    if (QWidget* ancestor = roomyAncestor(self, &area))
        ancestor->update(area.adjusted(0, 0, 0, 1));
}

OutlinedBox::OutlinedBox(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_stroke(stroke)
{
}

void OutlinedBox::setColors(const QColor& fill, const QColor& stroke)
{
    if (fill == m_fill && stroke == m_stroke)
        return;
    m_fill = fill;
    m_stroke = stroke;
    update();
    updateOutlineBehind(this);
}

void OutlinedBox::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), m_radius, m_fill, m_stroke);
}

void OutlinedBox::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

OutlinedLineEdit::OutlinedLineEdit(qreal radius, const QColor& fill, const QColor& stroke, QWidget* parent)
    : QLineEdit(parent)
    , m_radius(radius)
    , m_fill(fill)
    , m_stroke(stroke)
{
}

void OutlinedLineEdit::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), m_radius, m_fill, m_stroke);
}

void OutlinedLineEdit::paintEvent(QPaintEvent* event)
{
    keepOutlineBehind(this);
    {
        QPainter painter(this);
        paintOutlinedShape(painter);
    }
    QLineEdit::paintEvent(event);
}
