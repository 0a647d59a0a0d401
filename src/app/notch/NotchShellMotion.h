#pragma once

#include "app/notch/NotchDisplayProfile.h"

#include <QEasingCurve>
#include <QObject>
#include <QVariantAnimation>

#include <functional>
#include <map>
#include <memory>

// The panel's curves.
namespace NotchCurves {
QEasingCurve cubic(qreal x1, qreal y1, qreal x2, qreal y2);
QEasingCurve easeOut();
QEasingCurve easeInOut();
QEasingCurve shellOpening();
QEasingCurve shellClosing();
} // namespace NotchCurves

// Animates named values of the panel, each from where it stands to a target with a curve and a
// duration (QVariantAnimation). In real time Qt's animation timer drives them and the owner
// hears once per frame, whatever number of values moved; with a step clock (tests, fixed-time
// renders) they advance in 16 ms frames on that clock instead, so the values can be read at
// exact moments.
class NotchShellMotion : public QObject {
    Q_OBJECT
public:
    static constexpr int frameMs = 16;

    // `changed` runs after every frame (in real time once for all values of a frame).
    NotchShellMotion(NotchTimerSource* stepClock, std::function<void()> changed, QObject* parent = nullptr);
    ~NotchShellMotion() override;

    // `value` must outlive the animation (a member of the owner).
    void animate(double& value, double to, const QEasingCurve& curve, int durationMs);
    // Stops every running animation where it stands.
    void stopAll();
    bool isRunning() const;
    // The running animation of `value`, if any.
    QVariantAnimation* animation(const double& value) const;

private:
    struct Running {
        std::unique_ptr<QVariantAnimation> animation;
        std::unique_ptr<NotchTimerSource::Handle> frame;
        int elapsed = 0;
    };
    void stepFrame(double* value);
    void moved();

    NotchTimerSource* m_stepClock;
    std::function<void()> m_changed;
    std::map<double*, Running> m_running;
    bool m_reportQueued = false;
};
