#include "app/inspector/InspectorEvidenceJob.h"

#include "timeline/evidence/TimeBlockEvidenceProjector.h"

KeyedJob<TimeBlockEvidenceProjection> inspectorEvidenceJob(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& dayEvents, std::vector<Theme> themes, QDateTime now,
    std::shared_ptr<const EventLabelRecognizing> recognizer)
{
    // Only what can lie inside the block is copied; the projection ignores the rest anyway.
    const QDateTime end = block.endAt.value_or(now);
    auto overlapping = std::make_shared<std::vector<CapturedActivityEvent>>();
    for (const CapturedActivityEvent& event : dayEvents) {
        if (event.startedAt < end && event.endedAt.value_or(now) > block.startAt)
            overlapping->push_back(event);
    }
    std::shared_ptr<const std::vector<CapturedActivityEvent>> events = std::move(overlapping);
    return [start = block.startAt, end = block.endAt, events = std::move(events), themes = std::move(themes),
               now = std::move(now), recognizer = std::move(recognizer)](std::stop_token stop) {
        return TimeBlockEvidenceProjector::projectCancellable(start, end, *events, themes, *recognizer, now, stop);
    };
}
