#pragma once

#include "platform/linux/wayland/WaylandFrontWindow.h"

#include <QByteArray>

#include <optional>

// What our GNOME Shell extension reports: whether the overview is showing and the window
// that has the focus, with the application the Shell matched to it.
struct GnomeFocusReport {
    // Larger answers, and longer texts, are not the extension's.
    static constexpr qsizetype answerLimit = 64 * 1024;
    static constexpr qsizetype textLimit = 4096;

    bool overview = false;
    std::optional<WaylandFrontWindow> focused; // none: nothing has the focus

    // The front window: none while the overview shows, where no application is in front.
    std::optional<WaylandFrontWindow> frontWindow() const;

    // Strict: any missing key, wrong type or oversized text makes the answer unreadable.
    static std::optional<GnomeFocusReport> parse(const QByteArray& answer);

    friend bool operator==(const GnomeFocusReport&, const GnomeFocusReport&) = default;
};
