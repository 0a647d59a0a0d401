#pragma once

#include "capture/ForegroundWindowCandidate.h"
#include "capture/WindowListEntry.h"

#include <optional>
#include <vector>

// A process's main window: the window the desktop names as focused when it is one of the
// process's on-screen windows on layer 0 (of two browser windows, the one in front, not the
// larger); else its largest such window, so a focused dialog or palette never titles the
// activity. Of equal areas the one listed first (nearer the front) wins.
namespace ForegroundWindowSelection {

std::optional<ForegroundWindowCandidate> mainWindow(const std::vector<ForegroundWindowCandidate>& candidates,
    qint64 processIdentifier, std::optional<quint32> focusedWindow = std::nullopt);

// Entries that are not usable candidates are skipped without affecting the others.
std::optional<quint32> mainWindowID(const std::vector<WindowListEntry>& windowList, qint64 processIdentifier,
    std::optional<quint32> focusedWindow = std::nullopt);

} // namespace ForegroundWindowSelection
