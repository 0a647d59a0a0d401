#include "timeline/replay/RecognitionReplay.h"

#include "timeline/BoundaryReplay.h"
#include "timeline/LabelDistribution.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockDraftSegmentation.h"

#include <algorithm>
#include <type_traits>

namespace TimeBlockDraftGenerator {

RecognitionReplay recognitionReplay(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity, double idleGapThreshold,
    const EventLabelRecognizing& recognizer, const QDateTime& now, const Calendar& calendar, bool includeBoundaryRows)
{
    return recognitionReplay(recognizeEvents(events, themes, recognizer, std::nullopt, now, calendar), themes,
        granularity, idleGapThreshold, includeBoundaryRows);
}

namespace {

// The recognition rows; the rule diagnostics move to them, as classification reads the
// belief, never the diagnostics. Where the events are given up, the beliefs' provenance
// moves too: classification and the draft read the probabilities only.
enum class Provenance { copied, taken };
std::vector<EventLabelRecognitionReplayRow> recognitionRows(std::vector<RecognizedEvent>& recognized, Provenance provenance)
{
    std::vector<EventLabelRecognitionReplayRow> rows;
    rows.reserve(recognized.size());
    for (RecognizedEvent& event : recognized) {
        EventLabelBelief& belief = event.recognition.belief;
        rows.push_back({ event.event.id, event.event.startedAt, event.event.endedAt, event.startAt, event.endAt,
            provenance == Provenance::taken
                ? EventLabelBelief { belief.probabilities, belief.unresolvedProbability, std::move(belief.provenance) }
                : belief,
            event.recognition.compatibility.label, event.recognition.systemFact,
            std::move(event.recognition.diagnostics) });
    }
    return rows;
}

// The rows give the belief the draft weighs, which for a time tracker's event stays
// unresolved whatever a rule (a personal one) said of it.
void useDraftBeliefs(
    std::vector<EventLabelRecognitionReplayRow>& rows, const std::vector<ClassifiedEvent>& classified)
{
    Q_ASSERT(rows.size() == classified.size());
    for (size_t i = 0; i < rows.size() && i < classified.size(); ++i) {
        if (classified[i].excludesFromSemanticEvidence)
            rows[i].belief = EventLabelBelief::unresolved(std::move(rows[i].belief.provenance));
    }
}

void cutRows(RecognitionReplay& replay, const std::vector<ClassifiedEvent>& classified,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, bool includeBoundaryRows)
{
    const TimeBlockSegmentationPolicy policy = TimeBlockSegmentationPolicy::of(granularity);
    if (!includeBoundaryRows) {
        replay.gapRows = gapReplayRows(classified, policy, idleGapThreshold);
        return;
    }
    ActiveEventRunProjection runs = activeEventRunProjection(classified, policy, idleGapThreshold);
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
    replay.gapRows = std::move(runs.gapRows);
}

// The rows of every stage; the events are classified from `recognized` as it is handed
// on: taken over, or read where they are.
template <typename Recognized>
RecognitionReplay replayOf(Recognized&& recognized, const std::vector<Theme>& themes,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, bool includeBoundaryRows)
{
    RecognitionReplay replay;
    replay.recognitionRows = recognitionRows(
        recognized, std::is_lvalue_reference_v<Recognized> ? Provenance::copied : Provenance::taken);
    const std::vector<ClassifiedEvent> classified = classifiedEvents(
        std::forward<Recognized>(recognized), DisplayCorrectionProjection::make({}), themes);
    useDraftBeliefs(replay.recognitionRows, classified);
    cutRows(replay, classified, granularity, idleGapThreshold, includeBoundaryRows);
    return replay;
}

} // namespace

RecognitionReplay recognitionReplay(std::vector<RecognizedEvent> recognized, const std::vector<Theme>& themes,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, bool includeBoundaryRows)
{
    return replayOf(std::move(recognized), themes, granularity, idleGapThreshold, includeBoundaryRows);
}

RecognitionReplay recognitionReplayLeavingEvents(std::vector<RecognizedEvent>& recognized,
    const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity, double idleGapThreshold,
    bool includeBoundaryRows)
{
    return replayOf(recognized, themes, granularity, idleGapThreshold, includeBoundaryRows);
}

ReplayedDay replayAndDraft(std::vector<RecognizedEvent> recognized, const std::vector<Theme>& themes,
    const std::vector<TimeBlockCorrectionSignal>& correctionSignals, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const QDateTime& now, const Calendar& calendar, const IdentifierSource& newIdentifier)
{
    ReplayedDay day;
    const DisplayCorrectionProjection corrections = DisplayCorrectionProjection::make(correctionSignals);
    if (!(corrections == DisplayCorrectionProjection::make({}))) {
        day.replay = recognitionReplayLeavingEvents(recognized, themes, granularity, idleGapThreshold, false);
        day.draft = makeFromRecognized(std::move(recognized), themes, correctionSignals, {}, granularity,
            idleGapThreshold, now, calendar, newIdentifier);
        return day;
    }
    // Without a correction the draft classifies the events as the rows do: once serves both.
    day.replay.recognitionRows = recognitionRows(recognized, Provenance::taken);
    std::vector<ClassifiedEvent> classified = classifiedEvents(std::move(recognized), corrections, themes);
    useDraftBeliefs(day.replay.recognitionRows, classified);
    day.replay.gapRows
        = gapReplayRows(classified, TimeBlockSegmentationPolicy::of(granularity), idleGapThreshold);
    day.draft = makeFromClassified(
        std::move(classified), themes, {}, granularity, idleGapThreshold, now, calendar, newIdentifier);
    return day;
}

} // namespace TimeBlockDraftGenerator
