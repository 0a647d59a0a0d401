#pragma once

#include "ui/controls/TopEdgeReveal.h"

#include <QEasingCurve>

namespace NotchMotion {
// The root's animation: an ease-out of 0.18 s, the cubic through (0, 0) and (0.58, 1).
inline constexpr int durationMs = 180;
QEasingCurve easeOut();
} // namespace NotchMotion

// A widget that enters (fades in, comes down from its top edge) or leaves (the reverse) over
// the root's animation, its room in the layout growing or shrinking with it so what stands
// below follows. An entered widget stays in its place; a leaving one goes with it, and takes
// no input meanwhile.
class NotchEdgeTransition : public TopEdgeReveal {
    Q_OBJECT
public:
    enum class Direction { enter, leave };
    // `target` moves into this place, a child of `parent`; call `start()` once it is laid out.
    NotchEdgeTransition(QWidget* target, Direction direction, QWidget* parent);

    void start();
    QWidget* target() const { return content(); }
    Direction direction() const { return m_direction; }

    // Whether `widget` or one of its parents is on its way out.
    static bool isLeaving(const QWidget* widget);

Q_SIGNALS:
    // The transition is over: the target stands in its place, or both have gone.
    void finished();

private:
    Direction m_direction;
};
