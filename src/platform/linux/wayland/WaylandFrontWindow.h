#pragma once

#include "capture/CaptureSessionProblem.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The window a Wayland compositor reports as having the keyboard focus, with whatever the
// backend knows of it. Empty texts are unknown.
struct WaylandFrontWindow {
    QString title;
    // The Wayland app id; for an Xwayland window the WM_CLASS class.
    QString appId;
    // The WM_CLASS instance, where the backend knows it (KWin, GNOME).
    QString instance;
    // The host's process number as the compositor read it from the client's socket.
    std::optional<qint64> processIdentifier;
    // The X11 window of an Xwayland client, whose host process the X server knows better
    // than the client's own claim.
    std::optional<quint32> x11Window;
    // What the compositor already matched: a desktop entry id ("org.kde.dolphin.desktop")
    // and its name, and a Flatpak or Snap id.
    QString desktopEntryId;
    QString desktopEntryName;
    QString sandboxId;

    friend bool operator==(const WaylandFrontWindow&, const WaylandFrontWindow&) = default;
};

using WaylandClock = std::chrono::steady_clock;

// One way of learning the front window on a Wayland session. The compositor pushes
// changes; `refresh` takes in what has arrived without waiting and, when the service is
// gone and it is time to try again, reconnects. Reads never block.
class WaylandWindowSource {
public:
    virtual ~WaylandWindowSource() = default;

    virtual void refresh(WaylandClock::time_point now) = 0;
    // Why the front window cannot be read now; none while the state is live.
    virtual std::optional<CaptureSessionProblem> problem() const = 0;
    // None: the compositor shows no window in front (an empty workspace, the overview).
    virtual std::optional<WaylandFrontWindow> frontWindow() const = 0;
    // The user asked for window titles: a source that can ask the desktop again does.
    virtual void askAgain() { }
};

// The time since the last input, where the session reports it.
class WaylandIdleSource {
public:
    virtual ~WaylandIdleSource() = default;

    virtual std::optional<double> secondsSinceLastInput(WaylandClock::time_point now) = 0;
};
