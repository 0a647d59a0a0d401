#include "timeline/replay/RecognitionReplay.h"

#include "timeline/BoundaryReplay.h"
#include "timeline/LabelDistribution.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"

#include <algorithm>

namespace TimeBlockDraftGenerator {

RecognitionReplay recognitionReplay(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity, double idleGapThreshold,
    const EventLabelRecognizing& recognizer, const QDateTime& now, const Calendar& calendar, bool includeBoundaryRows)
{
    return recognitionReplay(recognizeEvents(events, themes, recognizer, std::nullopt, now, calendar), themes,
        granularity, idleGapThreshold, includeBoundaryRows);
}

RecognitionReplay recognitionReplay(std::vector<RecognizedEvent> recognized, const std::vector<Theme>& themes,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, bool includeBoundaryRows)
{
    RecognitionReplay replay;
    const TimeBlockSegmentationPolicy policy = TimeBlockSegmentationPolicy::of(granularity);
    replay.recognitionRows.reserve(recognized.size());
    for (RecognizedEvent& event : recognized) {
        // Classification reads the belief, never the rule diagnostics: those move to the row.
        replay.recognitionRows.push_back({ event.event.id, event.event.startedAt, event.event.endedAt, event.startAt,
            event.endAt, event.recognition.belief, event.recognition.compatibility.label,
            event.recognition.systemFact, std::move(event.recognition.diagnostics) });
    }
    const std::vector<ClassifiedEvent> classified
        = classifiedEvents(std::move(recognized), DisplayCorrectionProjection::make({}), themes);
    ActiveEventRunProjection runs = activeEventRunProjection(classified, policy, idleGapThreshold);
    if (!includeBoundaryRows) {
        replay.gapRows = std::move(runs.gapRows);
        return replay;
    }
    for (const auto& run : runs.runs) {
        auto rows = boundaryReplay(run, policy);
        replay.boundaryRows.insert(replay.boundaryRows.end(), rows.begin(), rows.end());
    }
    const auto gapRows = gapBoundaryReplay(runs.gapRows, classified, policy);
    replay.boundaryRows.insert(replay.boundaryRows.end(), gapRows.begin(), gapRows.end());
    std::stable_sort(replay.boundaryRows.begin(), replay.boundaryRows.end(),
        [](const EventLabelBoundaryReplayRow& a, const EventLabelBoundaryReplayRow& b) {
            if (a.at != b.at)
                return a.at < b.at;
            return Json::enumName(a.reason) < Json::enumName(b.reason);
        });
    replay.gapRows = runs.gapRows;
    return replay;
}

} // namespace TimeBlockDraftGenerator
