#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/FocusRing.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

#include <algorithm>

namespace {

constexpr char ownProperty[] = "focusRingOverlay";
// What a control asked its ring around before it had one.
constexpr char shapeProperty[] = "focusRingShape";
constexpr char radiusProperty[] = "focusRingRadius";
constexpr char insideProperty[] = "focusRingInside";

// A scroll area's viewport: a ring beyond it would lie over what the area scrolls under.
bool isViewport(const QWidget* widget)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return area && area->viewport() == widget;
}

} // namespace

void FocusRingOverlay::attach(QWidget* control, qreal radius)
{
    remember(control, QRectF(), radius);
    of(control);
}

void FocusRingOverlay::attachInside(QWidget* area, qreal radius)
{
    attach(area, radius);
    if (FocusRingOverlay* own = existing(area))
        own->m_inside = true;
    else if (area)
        area->setProperty(insideProperty, true);
}

void FocusRingOverlay::remember(QWidget* control, const QRectF& shape, qreal radius)
{
    if (!control)
        return;
    if (FocusRingOverlay* own = existing(control)) {
        own->setShape(shape, radius);
        return;
    }
    const QVariant kept = control->property(shapeProperty);
    if (!kept.isValid() || kept.toRectF() != shape)
        control->setProperty(shapeProperty, shape);
    if (control->property(radiusProperty).toReal() != radius)
        control->setProperty(radiusProperty, radius);
}

FocusRingOverlay* FocusRingOverlay::existing(const QWidget* control)
{
    return control ? qobject_cast<FocusRingOverlay*>(control->property(ownProperty).value<QObject*>()) : nullptr;
}

FocusRingOverlay* FocusRingOverlay::of(QWidget* control)
{
    if (!control)
        return nullptr;
    if (FocusRingOverlay* own = existing(control))
        return own;
    const QVariant shape = control->property(shapeProperty);
    if (!shape.isValid() || !control->parentWidget())
        return nullptr;
    auto* overlay = new FocusRingOverlay(control, control->property(radiusProperty).toReal());
    overlay->m_shape = shape.toRectF();
    overlay->m_inside = control->property(insideProperty).toBool();
    return overlay;
}

FocusRingOverlay::FocusRingOverlay(QWidget* control, qreal radius)
    : QWidget(control->parentWidget())
    , m_control(control)
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    control->setProperty(ownProperty, QVariant::fromValue<QObject*>(this));
    control->installEventFilter(this);
    connect(control, &QObject::destroyed, this, &QObject::deleteLater);
    hide();
}

// Gone with its host while the control lives on (moved elsewhere): the control forgets it.
FocusRingOverlay::~FocusRingOverlay()
{
    if (m_control)
        m_control->setProperty(ownProperty, QVariant());
}

QRectF FocusRingOverlay::shape() const
{
    if (!m_shape.isEmpty() || !m_control)
        return m_shape;
    constexpr qreal in = FocusRing::outset;
    const QRectF whole(m_control->rect());
    return m_inside ? whole.adjusted(in, in, -in, -in) : whole;
}

void FocusRingOverlay::setShape(const QRectF& shape, qreal radius)
{
    if (shape == m_shape && radius == m_radius)
        return;
    m_shape = shape;
    m_radius = radius;
    // Asked while the control paints: moved once that paint is done.
    if (isVisible())
        QMetaObject::invokeMethod(this, &FocusRingOverlay::follow, Qt::QueuedConnection);
}

QWidget* FocusRingOverlay::roomyHost() const
{
    const QRect ring = FocusRing::around(shape()).toAlignedRect();
    QWidget* host = m_control->parentWidget();
    while (!host->isWindow() && !isViewport(host) && host->parentWidget()) {
        const QRect inHost(m_control->mapTo(host, ring.topLeft()), ring.size());
        if (host->rect().contains(inHost))
            break;
        host = host->parentWidget();
    }
    return host;
}

// The widgets between the control and the host move the ring too.
void FocusRingOverlay::watchBetween(bool on)
{
    if (!m_control)
        return;
    for (QWidget* between = m_control->parentWidget(); between && between != parentWidget();
         between = between->parentWidget()) {
        if (on)
            between->installEventFilter(this);
        else
            between->removeEventFilter(this);
    }
}

bool FocusRingOverlay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_control || (watched->isWidgetType() && static_cast<QWidget*>(watched)->isAncestorOf(m_control)))
            follow();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::follow()
{
    if (!m_control || !FocusRing::shows(m_control) || !m_control->isVisible() || !m_control->parentWidget()) {
        hide();
        return;
    }
    QWidget* host = roomyHost();
    if (host != parentWidget()) {
        watchBetween(false);
        setParent(host);
        watchBetween(true);
    }
    const QRectF ring = FocusRing::around(shape());
    const QRect box = ring.toAlignedRect();
    setGeometry(QRect(m_control->mapTo(host, box.topLeft()), box.size()));
    show();
    raise();
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent*)
{
    if (!m_control)
        return;
    QPainter painter(this);
    const QPointF controlAt = QPointF(m_control->mapTo(parentWidget(), QPoint(0, 0))) - QPointF(pos());
    const qreal radius = m_inside ? std::max<qreal>(0, m_radius - FocusRing::outset) : m_radius;
    FocusRing::stroke(painter, shape().translated(controlAt), radius);
}
