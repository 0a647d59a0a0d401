#include "ui/notch/NotchTransitions.h"
#include "ui/style/AppEasing.h"

#include <QGraphicsOpacityEffect>
#include <QLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {
const char* const leavingProperty = "notchLeaving";
}

QEasingCurve NotchMotion::easeOut()
{
    return AppEasing::easeOut();
}

NotchEdgeTransition::NotchEdgeTransition(QWidget* target, Direction direction, QWidget* parent, int topGap)
    : QWidget(parent)
    , m_target(target)
    , m_direction(direction)
    , m_topGap(topGap)
    , m_progress(direction == Direction::enter ? 0 : 1)
{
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
        setAttribute(Qt::WA_TransparentForMouseEvents);
        target->setProperty(leavingProperty, true);
        target->setAttribute(Qt::WA_TransparentForMouseEvents);
        target->setFocusPolicy(Qt::NoFocus);
    }
    // Within this place the target is clipped to it.
    target->setParent(this);
    m_fade = new QGraphicsOpacityEffect(target);
    m_fade->setOpacity(m_progress);
    target->setGraphicsEffect(m_fade);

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
    // The move spans the target's own height, and only what lies within this place shows:
    // it comes out from under what stands above.
    const int h = height() - m_topGap;
    const int offset = int(std::lround((1 - m_progress) * h));
    m_target->setGeometry(0, m_topGap - offset, width(), h);
    m_fade->setOpacity(m_progress);
}

void NotchEdgeTransition::finish()
{
    m_progress = m_direction == Direction::enter ? 1 : 0;
    place();
    QWidget* panel = parentWidget();
    if (m_target && m_direction == Direction::enter && panel) {
        // The target takes this place back (an entering place keeps no room above).
        m_target->setGraphicsEffect(nullptr);
        m_target->setParent(panel);
        m_target->setGeometry(geometry());
        if (QLayout* layout = panel->layout())
            delete layout->replaceWidget(this, m_target);
        m_target->show();
    }
    // A leaving target goes with this place.
    hide();
    deleteLater();
    Q_EMIT finished();
}
