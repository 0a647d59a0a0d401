#include "ui/notch/NotchTransitions.h"
#include "ui/style/AppEasing.h"

namespace {
const char* const leavingProperty = "notchLeaving";
}

QEasingCurve NotchMotion::easeOut()
{
    return AppEasing::easeOut();
}

NotchEdgeTransition::NotchEdgeTransition(QWidget* target, Direction direction, QWidget* parent)
    : TopEdgeReveal(target, NotchMotion::easeOut(), NotchMotion::durationMs, parent, direction == Direction::leave)
    , m_direction(direction)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    if (direction == Direction::leave) {
        setProperty(leavingProperty, true);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        target->setAttribute(Qt::WA_TransparentForMouseEvents);
        target->setFocusPolicy(Qt::NoFocus);
    }
    connect(this, &TopEdgeReveal::settled, this, [this] {
        // A leaving target goes with this place.
        if (m_direction == Direction::leave) {
            hide();
            deleteLater();
        }
        Q_EMIT finished();
    });
}

void NotchEdgeTransition::start()
{
    setRevealed(m_direction == Direction::enter);
}

bool NotchEdgeTransition::isLeaving(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->property(leavingProperty).toBool())
            return true;
    }
    return false;
}
