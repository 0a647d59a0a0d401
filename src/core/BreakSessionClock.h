#pragma once

#include "core/BreakSession.h"

#include <QDateTime>
#include <QString>

namespace BreakSessionClock {

// Time left until the break's end, rounded up to the whole second, as "m:ss" with minutes
// unbounded ("60:00"); "0:00" at and after the end.
QString compactText(const BreakSession& session, const QDateTime& now);

} // namespace BreakSessionClock
