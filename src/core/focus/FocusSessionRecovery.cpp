#include "core/focus/FocusSessionRecovery.h"

#include "core/FocusDuration.h"
#include "core/focus/FocusTime.h"

#include <algorithm>
#include <cmath>

namespace FocusSessionRecovery {

namespace {

constexpr std::int64_t windowMs = 900'000;
constexpr std::int64_t dayMs = 86'400'000;
constexpr std::int64_t minimumMs = 60'000;

bool isActivity(const CapturedActivityEvent& event)
{
    return event.eventType == CapturedActivityEventType::appActive
        || event.eventType == CapturedActivityEventType::urlActive;
}

std::int64_t boundedEnd(const CapturedActivityEvent& event, std::int64_t hardEnd)
{
    const std::int64_t start = FocusTime::ms(event.startedAt);
    const std::int64_t end = event.endedAt ? FocusTime::ms(*event.endedAt) : start + windowMs;
    return std::max(std::min(end, hardEnd), start);
}

} // namespace

std::optional<QDateTime> plannedEnd(const FocusSession& session)
{
    const auto planned = FocusDurations::seconds(session.plannedDuration);
    if (!planned)
        return std::nullopt;
    const double seconds = static_cast<double>(*planned) + session.accumulatedPausedDuration;
    return session.startedAt.addMSecs(static_cast<qint64>(std::llround(seconds * 1000.0)));
}

std::vector<FocusTimelineSession> completingOverdueTimedManualSessions(
    const std::vector<FocusTimelineSession>& sessions, const QDateTime& now, const Save& save)
{
    std::vector<FocusTimelineSession> result;
    result.reserve(sessions.size());
    for (const FocusTimelineSession& entry : sessions) {
        const FocusSession* session = entry.manualSession();
        const auto end = session ? plannedEnd(*session) : std::nullopt;
        if (!session || session->endedAt || session->pausedAt || !end || now < *end) {
            result.push_back(entry);
            continue;
        }
        FocusSession ended = *session;
        ended.endedAt = *end;
        save(ended);
        result.push_back(FocusTimelineSession::manual(std::move(ended)));
    }
    return result;
}

std::optional<FocusSession> resumableStoredManualSession(
    const std::vector<FocusTimelineSession>& sessions, const QDateTime& now, const LoadEvents& loadEvents)
{
    const std::int64_t nowMs = FocusTime::ms(now);
    std::vector<const FocusSession*> candidates;
    for (const FocusTimelineSession& entry : sessions) {
        const FocusSession* session = entry.manualSession();
        if (session && !session->endedAt && session->startedAt <= now)
            candidates.push_back(session);
    }
    std::stable_sort(candidates.begin(), candidates.end(),
        [](const FocusSession* a, const FocusSession* b) { return a->startedAt > b->startedAt; });
    for (const FocusSession* session : candidates) {
        const std::int64_t start = FocusTime::ms(session->startedAt);
        if (nowMs - start <= windowMs)
            return *session;
        if (session->pausedAt) {
            const std::int64_t paused = FocusTime::ms(*session->pausedAt);
            if (paused <= nowMs && nowMs - paused <= windowMs)
                return *session;
        }
        const std::int64_t lower = std::max(nowMs - windowMs, start);
        const auto events = loadEvents(FocusTime::fromMs(lower), now);
        const bool active
            = std::any_of(events.begin(), events.end(), [&](const CapturedActivityEvent& event) {
                  if (!isActivity(event) || !(FocusTime::ms(event.startedAt) < nowMs))
                      return false;
                  const std::int64_t end = event.endedAt ? FocusTime::ms(*event.endedAt) : nowMs;
                  return end > lower;
              });
        if (active)
            return *session;
    }
    return std::nullopt;
}

QDateTime recoveredEnd(
    const FocusSession& session, const std::vector<CapturedActivityEvent>& events, const QDateTime& now)
{
    const std::int64_t start = FocusTime::ms(session.startedAt);
    const std::int64_t hard = std::min(start + dayMs, FocusTime::ms(now));
    const std::int64_t minimum = std::min(start + minimumMs, hard);
    std::vector<const CapturedActivityEvent*> activity;
    for (const CapturedActivityEvent& event : events) {
        if (!isActivity(event))
            continue;
        const std::int64_t eventStart = FocusTime::ms(event.startedAt);
        const std::int64_t eventEnd = event.endedAt ? FocusTime::ms(*event.endedAt) : eventStart + windowMs;
        if (eventStart < hard && eventEnd > start)
            activity.push_back(&event);
    }
    std::stable_sort(activity.begin(), activity.end(),
        [](const auto* a, const auto* b) { return a->startedAt < b->startedAt; });
    if (activity.empty() || FocusTime::ms(activity.front()->startedAt) - start > windowMs)
        return FocusTime::fromMs(std::max(minimum, start));
    std::int64_t end = boundedEnd(*activity.front(), hard);
    for (std::size_t i = 1; i < activity.size(); ++i) {
        if (FocusTime::ms(activity[i]->startedAt) - end > windowMs)
            break;
        end = std::max(end, boundedEnd(*activity[i], hard));
    }
    return FocusTime::fromMs(std::max(std::min(hard, end), minimum));
}

std::vector<FocusSession> recoverStoredManualSessions(const std::vector<FocusTimelineSession>& sessions,
    const std::optional<QUuid>& activeSessionID, const QDateTime& now, const LoadEvents& loadEvents,
    const Save& save)
{
    std::vector<FocusSession> closed;
    for (const FocusTimelineSession& entry : sessions) {
        const FocusSession* session = entry.manualSession();
        if (!session || session->endedAt || (activeSessionID && session->id == *activeSessionID)
            || !(session->startedAt < now))
            continue;
        const QDateTime hard
            = FocusTime::fromMs(std::min(FocusTime::ms(session->startedAt) + dayMs, FocusTime::ms(now)));
        FocusSession ended = *session;
        const QDateTime end = recoveredEnd(*session, loadEvents(session->startedAt, hard), now);
        if (ended.pausedAt) {
            // The pause lasted until the session closed; it never counts as focus.
            const double pause = static_cast<double>(ended.pausedAt->msecsTo(end)) / 1000.0;
            ended.accumulatedPausedDuration += std::max(0.0, pause);
        }
        ended.endedAt = end;
        ended.pausedAt.reset();
        save(ended);
        closed.push_back(std::move(ended));
    }
    return closed;
}

} // namespace FocusSessionRecovery
