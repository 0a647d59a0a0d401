#pragma once

#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/Theme.h"
#include "core/recognition/EventLabelBoundaryReplayRow.h"
#include "core/recognition/EventLabelRecognitionReplayRow.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/TimeBlockDraftGenerator.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QDateTime>

#include <optional>
#include <vector>

// What the drafting front end made of a day, row by row, for the developer replay.
struct RecognitionReplay {
    std::vector<EventLabelRecognitionReplayRow> recognitionRows; // one per recognized event, in event order
    std::vector<EventLabelBoundaryReplayRow> boundaryRows; // by time, equal times by reason text
    std::vector<EventLabelGapReplayRow> gapRows; // in the order the gaps were met
};

namespace TimeBlockDraftGenerator {

// Recognizes, classifies and cuts the events exactly as drafting does (no corrections, no
// evidence range) and returns the rows of each stage; the boundary rows, the costliest,
// only when asked for.
RecognitionReplay recognitionReplay(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity, double idleGapThreshold,
    const EventLabelRecognizing& recognizer, const QDateTime& now, const Calendar& calendar,
    bool includeBoundaryRows = true);
// The same from the events `recognizeEvents` gave for them (without a range).
RecognitionReplay recognitionReplay(std::vector<RecognizedEvent> recognized, const std::vector<Theme>& themes,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, bool includeBoundaryRows = true);
// The same without a copy of the events, which stay with the caller for the draft; only
// their rule diagnostics move to the rows (drafting never reads them).
RecognitionReplay recognitionReplayLeavingEvents(std::vector<RecognizedEvent>& recognized,
    const std::vector<Theme>& themes, TimeBlockGranularityProfile granularity, double idleGapThreshold,
    bool includeBoundaryRows = true);

// What the developer replay prints from: the rows of `recognitionReplayLeavingEvents` (no
// boundary rows) and the draft `makeFromRecognized` makes of the events it leaves, with no
// manual focus session.
struct ReplayedDay {
    RecognitionReplay replay;
    std::optional<GeneratedTodayFlowDraft> draft;
};
ReplayedDay replayAndDraft(std::vector<RecognizedEvent> recognized, const std::vector<Theme>& themes,
    const std::vector<TimeBlockCorrectionSignal>& correctionSignals, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const QDateTime& now, const Calendar& calendar,
    const IdentifierSource& newIdentifier = randomIdentifier);

} // namespace TimeBlockDraftGenerator
