#pragma once

#include "core/CapturedActivityEvent.h"
#include "core/FocusSession.h"
#include "core/FocusTimelineSession.h"

#include <QDateTime>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

// What a new run does with manual sessions an earlier run left open. Storage is reached
// only through the closures, whose errors pass through unchanged.
namespace FocusSessionRecovery {

using LoadEvents
    = std::function<std::vector<CapturedActivityEvent>(const QDateTime& from, const QDateTime& to)>;
using Save = std::function<void(const FocusSession&)>;

inline constexpr double lookBackSeconds = 86'400;
inline constexpr double aliveSeconds = 900;

// The planned end of a timed session: start + plan + pauses already counted.
std::optional<QDateTime> plannedEnd(const FocusSession& session);

// Timed, unpaused, open sessions past their planned end, ended there and saved.
std::vector<FocusTimelineSession> completingOverdueTimedManualSessions(
    const std::vector<FocusTimelineSession>& sessions, const QDateTime& now, const Save& save);

// The most recent open session that started, paused or showed activity in the last 15
// minutes; activity is loaded only when the first two tests fail.
std::optional<FocusSession> resumableStoredManualSession(
    const std::vector<FocusTimelineSession>& sessions, const QDateTime& now, const LoadEvents& loadEvents);

// Closes every other open manual session that started before now at its closing end. A
// paused one also counts its pause up to that end, so paused time is never focus.
std::vector<FocusSession> recoverStoredManualSessions(const std::vector<FocusTimelineSession>& sessions,
    const std::optional<QUuid>& activeSessionID, const QDateTime& now, const LoadEvents& loadEvents,
    const Save& save);

// Where the chain of application and web activity that began within 15 minutes of the
// start breaks off for more than 15 minutes; at least a minute, at most 24 hours, never
// past now.
QDateTime recoveredEnd(
    const FocusSession& session, const std::vector<CapturedActivityEvent>& events, const QDateTime& now);

} // namespace FocusSessionRecovery
