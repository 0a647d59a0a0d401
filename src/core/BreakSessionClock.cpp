#include "core/BreakSessionClock.h"

#include <cstdint>

namespace BreakSessionClock {

QString compactText(const BreakSession& session, const QDateTime& now)
{
    // Whole milliseconds, so rounding up to the second is exact integer arithmetic.
    const qint64 remainingMs = now.msecsTo(session.endedAt);
    const std::int64_t seconds = remainingMs > 0 ? (remainingMs + 999) / 1000 : 0;
    return QString::asprintf("%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
}

} // namespace BreakSessionClock
