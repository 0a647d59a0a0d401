#pragma once

#include "core/ActivityEvent.h"
#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/ClosedDateRange.h"
#include "core/FocusSession.h"
#include "core/IdentifierSource.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockCorrectionSignal.h"
#include "core/TodaySummary.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/TimeBlockDraftRecognition.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QDateTime>

#include <optional>
#include <vector>

// One draft of a day's timeline.
struct GeneratedTodayFlowDraft {
    std::vector<TimeBlock> blocks; // in time order, one per kept activity group
    std::vector<ActivityEvent> activityEvents; // the activity lane of those groups, in time order
    TodaySummary summary;
    QDateTime now; // the moment the draft was made for
    QDateTime date; // identifier of the time-flow day that contains `now`
    ClosedDateRange timeRange; // that day, 03:00 to the next 03:00

    friend bool operator==(const GeneratedTodayFlowDraft&, const GeneratedTodayFlowDraft&) = default;
};

namespace TimeBlockDraftGenerator {

// Drafts the day from its captured events: recognition, classification, segmentation into
// activity groups, the groups worth a block, one block each, the declared focus contexts,
// the activity lane and the summary. The same inputs give the same blocks and rows with the
// same identifiers; only the identifiers of a few evidence lines (and of a made-up
// "未归类" project) come from `newIdentifier`.
//
// `events` may be in any order and hold events outside the day; without `evidenceRange`
// the events of the calendar day of `now` count. Absent exactly when no event is kept.
std::optional<GeneratedTodayFlowDraft> make(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const std::vector<TimeBlockCorrectionSignal>& correctionSignals,
    const std::vector<FocusSession>& manualFocusSessions, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const EventLabelRecognizing& recognizer,
    const std::optional<ClosedDateRange>& evidenceRange, const QDateTime& now, const Calendar& calendar,
    const IdentifierSource& newIdentifier = randomIdentifier);

// The same draft as make() over `evidenceRange`, recognising and classifying only the events
// that changed since the last draft made with `reuse` (see classifiedDayReusing).
std::optional<GeneratedTodayFlowDraft> makeReusing(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const std::vector<TimeBlockCorrectionSignal>& correctionSignals,
    const std::vector<FocusSession>& manualFocusSessions, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const EventLabelRecognizing& recognizer, const ClosedDateRange& evidenceRange,
    const QDateTime& now, const Calendar& calendar, ClassifiedEventReuse& reuse,
    const IdentifierSource& newIdentifier = randomIdentifier);

// The same draft from the events `recognizeEvents` gave for the same events, themes,
// recognizer, range, `now` and calendar: for a caller that needs the recognition too and
// runs it once.
std::optional<GeneratedTodayFlowDraft> makeFromRecognized(std::vector<RecognizedEvent> recognized,
    const std::vector<Theme>& themes, const std::vector<TimeBlockCorrectionSignal>& correctionSignals,
    const std::vector<FocusSession>& manualFocusSessions, TimeBlockGranularityProfile granularity,
    double idleGapThreshold, const QDateTime& now, const Calendar& calendar,
    const IdentifierSource& newIdentifier = randomIdentifier);

// The same draft from the events `classifiedEvents` gave for those recognised events and the
// projection of the correction signals: for a caller that classifies them for its own use too.
std::optional<GeneratedTodayFlowDraft> makeFromClassified(std::vector<ClassifiedEvent> classified,
    const std::vector<Theme>& themes, const std::vector<FocusSession>& manualFocusSessions,
    TimeBlockGranularityProfile granularity, double idleGapThreshold, const QDateTime& now, const Calendar& calendar,
    const IdentifierSource& newIdentifier = randomIdentifier);

} // namespace TimeBlockDraftGenerator
