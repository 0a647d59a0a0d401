#include "ui/notch/NotchTransitions.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {
const char* const leavingProperty = "notchLeaving";
}

QEasingCurve NotchMotion::easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

NotchEdgeTransition::NotchEdgeTransition(QWidget* target, Direction direction, QWidget* parent, int topGap)
    : QWidget(parent)
    , m_target(target)
    , m_direction(direction)
    , m_topGap(topGap)
    , m_progress(direction == Direction::enter ? 0 : 1)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(target->sizePolicy());
    setMinimumWidth(target->minimumWidth());
    setMaximumWidth(target->maximumWidth());
    if (target->maximumHeight() < QWIDGETSIZE_MAX)
        setMaximumHeight(std::min(QWIDGETSIZE_MAX, target->maximumHeight() + topGap));
    if (target->minimumHeight() > 0)
        setMinimumHeight(target->minimumHeight() + topGap);
    if (direction == Direction::leave) {
        target->setProperty(leavingProperty, true);
        target->setAttribute(Qt::WA_TransparentForMouseEvents);
        target->setFocusPolicy(Qt::NoFocus);
    }
    m_fade = new QGraphicsOpacityEffect(target);
    m_fade->setOpacity(m_progress);
    target->setGraphicsEffect(m_fade);
    target->raise();

    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(NotchMotion::durationMs);
    m_animation->setEasingCurve(NotchMotion::easeOut());
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(direction == Direction::enter ? 1.0 : 0.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        place();
    });
    connect(m_animation, &QVariantAnimation::finished, this, &NotchEdgeTransition::finish);
    m_animation->start();
}

QSize NotchEdgeTransition::sizeHint() const
{
    return m_target ? m_target->sizeHint() + QSize(0, m_topGap) : QSize();
}

QSize NotchEdgeTransition::minimumSizeHint() const
{
    return m_target ? m_target->minimumSizeHint() + QSize(0, m_topGap) : QSize();
}

bool NotchEdgeTransition::isLeaving(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(leavingProperty).toBool())
            return true;
    }
    return false;
}

void NotchEdgeTransition::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    place();
}

void NotchEdgeTransition::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void NotchEdgeTransition::place()
{
    if (!m_target)
        return;
    const QRect slot = geometry().adjusted(0, m_topGap, 0, 0);
    // The move spans the target's own height: from its top edge to its place.
    const int offset = int(std::lround((1 - m_progress) * slot.height()));
    m_target->setGeometry(slot.translated(0, -offset));
    m_fade->setOpacity(m_progress);
}

void NotchEdgeTransition::finish()
{
    m_progress = m_direction == Direction::enter ? 1 : 0;
    place();
    if (m_target) {
        if (m_direction == Direction::enter) {
            m_target->setGraphicsEffect(nullptr);
            if (QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr) {
                // The target takes this place back (an entering place keeps no room above).
                delete layout->replaceWidget(this, m_target);
            }
        } else {
            m_target->hide();
            m_target->deleteLater();
        }
    }
    hide();
    deleteLater();
    Q_EMIT finished();
}
