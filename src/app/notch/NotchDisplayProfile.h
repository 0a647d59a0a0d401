#pragma once

#include "core/notch/NotchDisplayMeasurement.h"

#include <QObject>

#include <functional>
#include <memory>

// The measured screen the top panel stands on, with the two pointer flags. Publishes only
// real changes. Main thread only.
class NotchDisplayProfile : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    NotchPlacementMode mode() const { return m_values.mode; }
    double closedSurfaceHeight() const { return m_values.closedSurfaceHeight; }
    double notchWidth() const { return m_values.notchWidth; }
    const QString& screenName() const { return m_values.screenName; }
    bool isPointerInsideSurface() const { return m_pointerInside; }
    bool isHoveringSurface() const { return m_hovering; }

    void update(NotchPlacementMode mode, double closedSurfaceHeight, double notchWidth, const QString& screenName);
    void updateHoveringSurface(bool hovering);
    void updatePointerInsideSurface(bool inside);

Q_SIGNALS:
    void changed();
    void hoveringChanged();
    void pointerInsideChanged();

private:
    NotchProfileValues m_values;
    bool m_pointerInside = false;
    bool m_hovering = false;
};

// Receives one callback after a delay; destroying the handle cancels it. The application's
// runs on QTimer; tests drive their own clock.
class NotchTimerSource {
public:
    class Handle {
    public:
        virtual ~Handle() = default;
    };
    virtual ~NotchTimerSource() = default;
    virtual std::unique_ptr<Handle> start(int delayMs, std::function<void()> callback) = 0;
    static NotchTimerSource& realTime();
};
