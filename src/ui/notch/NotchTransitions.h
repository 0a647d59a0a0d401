#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace NotchMotion {
// The root's animation: an ease-out of 0.18 s, the cubic through (0, 0) and (0.58, 1).
inline constexpr int durationMs = 180;
QEasingCurve easeOut();
} // namespace NotchMotion

// Holds a widget's place in a layout while the widget fades in and comes down from one own
// height above it (entering), or fades out and goes up (leaving), shown only within its
// place. An entering widget takes
// its place back at the end; a leaving one goes with its place, and takes no input meanwhile.
class NotchEdgeTransition : public QWidget {
    Q_OBJECT
public:
    enum class Direction { enter, leave };
    // `target` moves into this place, a child of `parent`; `topGap` is room kept above a
    // leaving target.
    NotchEdgeTransition(QWidget* target, Direction direction, QWidget* parent, int topGap = 0);

    QWidget* target() const { return m_target; }
    Direction direction() const { return m_direction; }
    QVariantAnimation* animation() const { return m_animation; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether `widget` or one of its parents is on its way out.
    static bool isLeaving(const QWidget* widget);

Q_SIGNALS:
    // The transition is over: the target stands in its place, or both have gone.
    void finished();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void finish();

    QPointer<QWidget> m_target;
    Direction m_direction;
    int m_topGap;
    double m_progress;
    QGraphicsOpacityEffect* m_fade = nullptr;
    QVariantAnimation* m_animation = nullptr;
};
