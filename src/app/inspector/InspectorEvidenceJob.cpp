#include "app/inspector/InspectorEvidenceJob.h"

#include "timeline/evidence/TimeBlockEvidenceProjector.h"

KeyedJob<TimeBlockEvidenceProjection> inspectorEvidenceJob(const TimeBlock& block,
    std::shared_ptr<const std::vector<CapturedActivityEvent>> events, std::vector<Theme> themes, QDateTime now,
    std::shared_ptr<const EventLabelRecognizing> recognizer)
{
    return [start = block.startAt, end = block.endAt, events = std::move(events), themes = std::move(themes),
               now = std::move(now), recognizer = std::move(recognizer)](std::stop_token stop) {
        return TimeBlockEvidenceProjector::projectCancellable(start, end, *events, themes, *recognizer, now, stop);
    };
}
