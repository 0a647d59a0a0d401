#pragma once

#include "capture/ForegroundWindowCandidate.h"
#include "capture/WindowListEntry.h"

#include <optional>
#include <vector>

// A process's main window: its largest on-screen window on layer 0, whichever of its
// windows has the focus. Of equal areas the one listed first (nearer the front) wins.
namespace ForegroundWindowSelection {

std::optional<ForegroundWindowCandidate> mainWindow(
    const std::vector<ForegroundWindowCandidate>& candidates, qint64 processIdentifier);

// Entries that are not usable candidates are skipped without affecting the others.
std::optional<quint32> mainWindowID(const std::vector<WindowListEntry>& windowList, qint64 processIdentifier);

} // namespace ForegroundWindowSelection
