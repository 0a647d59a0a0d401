#include "timeline/evidence/TimeBlockEvidenceProjector.h"

namespace TimeBlockEvidenceProjector {

TimeBlockEvidenceProjection project(const QDateTime& blockStartAt, const std::optional<QDateTime>& blockEndAt,
    const std::vector<CapturedActivityEvent>& events, const std::vector<Theme>& themes,
    const EventLabelRecognizing& recognizer, const QDateTime& now)
{
    return project(blockStartAt, blockEndAt, events, themes, recognizer, now, [] {});
}

TimeBlockEvidenceProjection projectCancellable(const QDateTime& blockStartAt,
    const std::optional<QDateTime>& blockEndAt, const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer, const QDateTime& now,
    std::stop_token stop)
{
    return project(blockStartAt, blockEndAt, events, themes, recognizer, now, [&stop] {
        if (stop.stop_requested())
            throw TaskCancelledError();
    });
}

TimeBlockEvidenceProjection project(const QDateTime&, const std::optional<QDateTime>&,
    const std::vector<CapturedActivityEvent>&, const std::vector<Theme>&, const EventLabelRecognizing&,
    const QDateTime&, const CancellationCheck& cancellationCheck)
{
    cancellationCheck();
    return TimeBlockEvidenceProjection::empty();
}

EventLogItem eventLogItem(const CapturedActivityEvent& event, const QDateTime& startAt, const QDateTime& endAt)
{
    EventLogItem item;
    item.id = event.id;
    item.startAt = startAt;
    item.endAt = endAt;
    item.duration = static_cast<double>(startAt.msecsTo(endAt)) / 1000.0;
    return item;
}

TimeBlockSuggestionPayload enrich(
    const TimeBlockSuggestionPayload& payload, const TimeBlockEvidenceProjection& projection, bool)
{
    TimeBlockSuggestionPayload result = payload;
    result.semanticContext = projection.semanticContext;
    return result;
}

} // namespace TimeBlockEvidenceProjector
