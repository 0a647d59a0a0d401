#pragma once

#include <QObject>

#include <optional>

// Says when the answer of ReducedMotion::isReduced() changes: the desktop's setting or a
// test's override.
class ReducedMotionNotifier : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void changed(bool reduced);
};

// Whether the desktop asks for reduced motion: the Settings portal's
// org.gnome.desktop.interface enable-animations false, or KDE's AnimationDurationFactor 0,
// where the portal offers them; full motion otherwise. Read once on first use (200 ms at
// most) and kept up to date by the portal's SettingChanged. Main thread only.
namespace ReducedMotion {

bool isReduced();
// The one notifier; asking for it starts following the desktop, as isReduced() does.
ReducedMotionNotifier& notifier();
// Tests fix the answer; none returns to the desktop's.
void setOverride(std::optional<bool> reduced);

} // namespace ReducedMotion
