#include "core/visual/VisualContextAgreement.h"

#include <algorithm>

namespace {
double secondsBetween(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}
} // namespace

bool VisualContextCooldown::claim(quint32 windowID, const QDateTime& at, std::optional<double> minimumInterval)
{
    const double required = minimumInterval.value_or(interval);
    if (const auto it = lastClaimedAt.find(windowID); it != lastClaimedAt.end()) {
        if (secondsBetween(it->second, at) < required)
            return false;
    }
    lastClaimedAt[windowID] = at;
    if (lastClaimedAt.size() > 128) {
        const auto oldest = std::min_element(lastClaimedAt.begin(), lastClaimedAt.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
        lastClaimedAt.erase(oldest);
    }
    return true;
}

std::optional<VisualIdentityEvidence> VisualContextAgreement::confirm(
    const std::optional<VisualIdentityEvidence>& candidate, quint32 windowID, const QDateTime& at)
{
    for (auto it = confirmedByWindow.begin(); it != confirmedByWindow.end();) {
        const double age = secondsBetween(it->second.confirmedAt, at);
        if (age < 0 || age > confirmedReuseInterval)
            it = confirmedByWindow.erase(it);
        else
            ++it;
    }
    if (!candidate) {
        pending.reset();
        return std::nullopt;
    }
    const VisualIdentityEvidence normalized = candidate->normalizingWhitespace();
    if (const auto it = confirmedByWindow.find(windowID); it != confirmedByWindow.end() && it->second.evidence == normalized) {
        pending.reset();
        it->second = Confirmed{normalized, at};
        return normalized;
    }
    if (pending && pending->windowID == windowID && pending->evidence == normalized && at >= pending->firstObservedAt) {
        if (secondsBetween(pending->firstObservedAt, at) >= requiredInterval) {
            pending.reset();
            confirmedByWindow[windowID] = Confirmed{normalized, at};
            return normalized;
        }
        return std::nullopt;
    }
    pending = Pending{normalized, windowID, at};
    return std::nullopt;
}
