#include "core/TimeBlockIdleGapPolicy.h"

#include <algorithm>

namespace TimeBlockIdleGapPolicy {

namespace {

double seconds(const QDateTime& from, const QDateTime& to)
{
    return static_cast<double>(from.msecsTo(to)) / 1000.0;
}

bool isRecordedIdleness(CapturedActivityEventType type)
{
    return type == CapturedActivityEventType::idle || type == CapturedActivityEventType::sleep
        || type == CapturedActivityEventType::lockScreen;
}

} // namespace

std::optional<QDateTime> firstBoundary(const QDateTime& after,
    const std::vector<CapturedActivityEvent>& events, double threshold, const QDateTime& now)
{
    std::optional<QDateTime> recorded;
    std::vector<const CapturedActivityEvent*> activity;
    for (const auto& event : events) {
        const QDateTime end = event.endedAt.value_or(now);
        if (isRecordedIdleness(event.eventType)) {
            if (event.startedAt >= after && seconds(event.startedAt, end) >= threshold
                && (!recorded || event.startedAt < *recorded))
                recorded = event.startedAt;
        } else if (end > after) {
            activity.push_back(&event);
        }
    }
    std::stable_sort(activity.begin(), activity.end(),
        [](const auto* a, const auto* b) { return a->startedAt < b->startedAt; });

    std::optional<QDateTime> gap;
    std::optional<QDateTime> runningEnd;
    for (const CapturedActivityEvent* event : activity) {
        const QDateTime start = std::max(event->startedAt, after);
        if (runningEnd && seconds(*runningEnd, start) >= threshold) {
            gap = runningEnd;
            break;
        }
        const QDateTime end = event->endedAt.value_or(now);
        runningEnd = runningEnd ? std::max(*runningEnd, end) : end;
    }
    if (!gap && runningEnd && seconds(*runningEnd, now) >= threshold)
        gap = runningEnd;

    if (recorded && gap)
        return std::min(*recorded, *gap);
    return recorded ? recorded : gap;
}

} // namespace TimeBlockIdleGapPolicy
