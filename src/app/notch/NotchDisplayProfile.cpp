#include "app/notch/NotchDisplayProfile.h"

#include <QTimer>

void NotchDisplayProfile::update(
    NotchPlacementMode mode, double closedSurfaceHeight, double notchWidth, const QString& screenName)
{
    const NotchProfileValues next
        = NotchDisplayMeasurement::normalized({ mode, closedSurfaceHeight, notchWidth, screenName });
    if (!NotchDisplayMeasurement::differs(m_values, next))
        return;
    m_values = next;
    Q_EMIT changed();
}

void NotchDisplayProfile::updateHoveringSurface(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    Q_EMIT hoveringChanged();
    Q_EMIT changed();
}

void NotchDisplayProfile::updatePointerInsideSurface(bool inside)
{
    if (m_pointerInside == inside)
        return;
    m_pointerInside = inside;
    // Nothing drawn reads it: the root view is not evaluated again for it.
    Q_EMIT pointerInsideChanged();
}

namespace {

class QtTimerHandle : public NotchTimerSource::Handle {
public:
    QtTimerHandle(int delayMs, std::function<void()> callback)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, [callback = std::move(callback)] { callback(); });
        m_timer->start(std::max(delayMs, 0));
    }
    // A handle may be dropped by its own callback: the timer goes once that returns.
    ~QtTimerHandle() override
    {
        m_timer->stop();
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

class QtTimerSource : public NotchTimerSource {
public:
    std::unique_ptr<Handle> start(int delayMs, std::function<void()> callback) override
    {
        return std::make_unique<QtTimerHandle>(delayMs, std::move(callback));
    }
};

} // namespace

NotchTimerSource& NotchTimerSource::realTime()
{
    static QtTimerSource source;
    return source;
}
