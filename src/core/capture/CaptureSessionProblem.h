#pragma once

#include "core/Json.h"

// Why this desktop session cannot be sampled at all. Capture then records nothing
// rather than an activity it cannot see. The capture status carries it, so the settings
// can tell which road is closed.
enum class CaptureSessionProblem {
    noDisplay, // no graphical display to ask
    displayUnreachable, // a display is named but cannot be reached
    waylandWindowUnreadable, // a Wayland session hides the front window
    idleTimeUnreadable, // no source gives the time since the last input
    waylandCompositorUnreachable, // the Wayland compositor cannot be reached
    kwinScriptUnavailable, // KWin refused or dropped our window script
    gnomeExtensionNotEnabled, // our GNOME Shell extension is not running yet
    gnomeExtensionUnreachable, // the extension was running and stopped answering
    waylandWindowSourceStarting, // the compositor's window source has not answered yet
};

template <> struct Json::EnumNames<CaptureSessionProblem> {
    static constexpr std::array entries {
        std::pair { CaptureSessionProblem::noDisplay, "noDisplay" },
        std::pair { CaptureSessionProblem::displayUnreachable, "displayUnreachable" },
        std::pair { CaptureSessionProblem::waylandWindowUnreadable, "waylandWindowUnreadable" },
        std::pair { CaptureSessionProblem::idleTimeUnreadable, "idleTimeUnreadable" },
        std::pair { CaptureSessionProblem::waylandCompositorUnreachable, "waylandCompositorUnreachable" },
        std::pair { CaptureSessionProblem::kwinScriptUnavailable, "kwinScriptUnavailable" },
        std::pair { CaptureSessionProblem::gnomeExtensionNotEnabled, "gnomeExtensionNotEnabled" },
        std::pair { CaptureSessionProblem::gnomeExtensionUnreachable, "gnomeExtensionUnreachable" },
        std::pair { CaptureSessionProblem::waylandWindowSourceStarting, "waylandWindowSourceStarting" },
    };
};
