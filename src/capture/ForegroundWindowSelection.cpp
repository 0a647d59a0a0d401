#include "capture/ForegroundWindowSelection.h"

namespace ForegroundWindowSelection {

std::optional<ForegroundWindowCandidate> mainWindow(const std::vector<ForegroundWindowCandidate>& candidates,
    qint64 processIdentifier, std::optional<quint32> focusedWindow)
{
    std::optional<ForegroundWindowCandidate> best;
    for (const ForegroundWindowCandidate& candidate : candidates) {
        if (candidate.ownerPID != processIdentifier || candidate.layer != 0 || candidate.width <= 0
            || candidate.height <= 0)
            continue;
        if (focusedWindow && candidate.windowID == *focusedWindow)
            return candidate;
        // Strictly larger only, so the frontmost of equal areas stays.
        if (!best || candidate.width * candidate.height > best->width * best->height)
            best = candidate;
    }
    return best;
}

std::optional<quint32> mainWindowID(const std::vector<WindowListEntry>& windowList, qint64 processIdentifier,
    std::optional<quint32> focusedWindow)
{
    std::vector<ForegroundWindowCandidate> candidates;
    candidates.reserve(windowList.size());
    for (const WindowListEntry& entry : windowList) {
        if (auto candidate = ForegroundWindowCandidate::fromEntry(entry))
            candidates.push_back(*candidate);
    }
    if (auto selected = mainWindow(candidates, processIdentifier, focusedWindow))
        return selected->windowID;
    return std::nullopt;
}

} // namespace ForegroundWindowSelection
