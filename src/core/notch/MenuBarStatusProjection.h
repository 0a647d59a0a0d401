#pragma once

#include "core/FocusPhase.h"

#include <QString>

#include <optional>

enum class MenuBarStatusKind { recording, trackingPaused, focusActive, focusPaused, manualBreak };

// What the tray item shows for one moment: a running or paused focus wins over a break,
// and a break over paused tracking.
struct MenuBarStatusProjection {
    MenuBarStatusKind kind = MenuBarStatusKind::recording;
    QString title;
    QString statusText;
    QString symbolName;
    friend bool operator==(const MenuBarStatusProjection&, const MenuBarStatusProjection&) = default;

    static MenuBarStatusProjection resolve(
        bool isTrackingPaused, FocusPhase focusPhase, const QString& focusTime, const std::optional<QString>& breakTime);
    // Only a running focus and a break change their text with time.
    static bool needsClock(MenuBarStatusKind kind) { return kind == MenuBarStatusKind::focusActive || kind == MenuBarStatusKind::manualBreak; }
};
