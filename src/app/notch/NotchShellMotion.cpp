#include "app/notch/NotchShellMotion.h"

#include <algorithm>

QEasingCurve NotchCurves::cubic(qreal x1, qreal y1, qreal x2, qreal y2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return curve;
}

QEasingCurve NotchCurves::easeOut() { return cubic(0, 0, 0.58, 1); }
QEasingCurve NotchCurves::easeInOut() { return cubic(0.42, 0, 0.58, 1); }
QEasingCurve NotchCurves::shellOpening() { return cubic(0.22, 0.78, 0.22, 1.0); }
QEasingCurve NotchCurves::shellClosing() { return cubic(0.4, 0, 0.2, 1); }

NotchShellMotion::NotchShellMotion(NotchTimerSource* stepClock, std::function<void()> changed, QObject* parent)
    : QObject(parent)
    // Real time needs no frames of its own: Qt's animation timer moves every value in one tick.
    , m_stepClock(stepClock == &NotchTimerSource::realTime() ? nullptr : stepClock)
    , m_changed(std::move(changed))
{
}

void NotchShellMotion::moved()
{
    if (!m_changed)
        return;
    if (m_stepClock) {
        m_changed();
        return;
    }
    // Every value of one tick lands before the owner hears once, after the tick.
    if (m_reportQueued)
        return;
    m_reportQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_reportQueued = false;
        if (m_changed)
            m_changed();
    }, Qt::QueuedConnection);
}

NotchShellMotion::~NotchShellMotion() { stopAll(); }

void NotchShellMotion::animate(double& value, double to, const QEasingCurve& curve, int durationMs)
{
    m_running.erase(&value);
    if (durationMs <= 0 || value == to) {
        value = to;
        if (m_changed)
            m_changed();
        return;
    }
    Running& run = m_running[&value];
    run.animation = std::make_unique<QVariantAnimation>();
    run.animation->setStartValue(value);
    run.animation->setEndValue(to);
    run.animation->setEasingCurve(curve);
    run.animation->setDuration(durationMs);
    double* target = &value;
    connect(run.animation.get(), &QVariantAnimation::valueChanged, this, [this, target](const QVariant& v) {
        *target = v.toDouble();
        moved();
    });
    if (!m_stepClock) {
        connect(run.animation.get(), &QVariantAnimation::finished, this, [this, target] {
            // Deleting the sender inside its own signal is not safe: leave it to the event loop.
            auto it = m_running.find(target);
            if (it != m_running.end()) {
                it->second.animation.release()->deleteLater();
                m_running.erase(it);
            }
        });
        run.animation->start();
        return;
    }
    run.animation->setCurrentTime(0);
    run.frame = m_stepClock->start(std::min(frameMs, durationMs), [this, target] { stepFrame(target); });
}

void NotchShellMotion::stepFrame(double* value)
{
    auto it = m_running.find(value);
    if (it == m_running.end())
        return;
    Running& run = it->second;
    const int duration = run.animation->duration();
    run.elapsed = std::min(run.elapsed + frameMs, duration);
    run.animation->setCurrentTime(run.elapsed);
    if (run.elapsed >= duration) {
        *value = run.animation->endValue().toDouble();
        m_running.erase(value);
        if (m_changed)
            m_changed();
        return;
    }
    // The last frame lands on the end exactly.
    run.frame = m_stepClock->start(std::min(frameMs, duration - run.elapsed), [this, value] { stepFrame(value); });
}

void NotchShellMotion::stopAll()
{
    for (auto& [value, run] : m_running) {
        if (run.animation)
            run.animation->disconnect(this);
    }
    m_running.clear();
}

bool NotchShellMotion::isRunning() const { return !m_running.empty(); }

QVariantAnimation* NotchShellMotion::animation(const double& value) const
{
    auto it = m_running.find(const_cast<double*>(&value));
    return it == m_running.end() ? nullptr : it->second.animation.get();
}
