#include "core/FocusSessionClock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace FocusSessionClock {

double elapsed(const FocusSession& session, const QDateTime& now)
{
    const QDateTime& end = session.endedAt ? *session.endedAt : session.pausedAt ? *session.pausedAt : now;
    const double seconds
        = static_cast<double>(session.startedAt.msecsTo(end)) / 1000.0 - session.accumulatedPausedDuration;
    return seconds >= 0 ? seconds : 0;
}

QString clock(double seconds)
{
    // NaN and negatives show 00:00; the cap only keeps the conversion defined.
    const double rounded = std::min(std::round(seconds), 9.0e18);
    const std::int64_t total = rounded > 0 ? static_cast<std::int64_t>(rounded) : 0;
    const auto minutes = static_cast<long long>((total / 60) % 60);
    const auto secs = static_cast<long long>(total % 60);
    if (total >= 3600)
        return QString::asprintf("%lld:%02lld:%02lld", static_cast<long long>(total / 3600), minutes, secs);
    return QString::asprintf("%02lld:%02lld", static_cast<long long>(total / 60), secs);
}

} // namespace FocusSessionClock
