#pragma once

#include "core/FocusSession.h"

#include <QDateTime>
#include <QString>

// Focused time of a session and its clock text.
namespace FocusSessionClock {

// Seconds from the start to the end, else the pause start, else `now`, minus the pauses
// already ended; never below 0. A paused or ended session stands still.
double elapsed(const FocusSession& session, const QDateTime& now);

// Nearest whole second (halves away from zero), negatives as 0: "mm:ss" below an hour,
// "h:mm:ss" from an hour on with hours unbounded (90000 s is "25:00:00").
QString clock(double seconds);

} // namespace FocusSessionClock
