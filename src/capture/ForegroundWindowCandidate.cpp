#include "capture/ForegroundWindowCandidate.h"

std::optional<ForegroundWindowCandidate> ForegroundWindowCandidate::fromEntry(const WindowListEntry& entry)
{
    if (!entry.windowID || !entry.ownerPID || !entry.layer || !entry.width || !entry.height)
        return std::nullopt;
    return ForegroundWindowCandidate { *entry.windowID, *entry.ownerPID, *entry.layer, *entry.width, *entry.height };
}
