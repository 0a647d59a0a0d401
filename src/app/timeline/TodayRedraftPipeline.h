#pragma once

#include "core/ActivityEvent.h"
#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/ClosedDateRange.h"
#include "core/FocusSession.h"
#include "core/FocusTimelineSession.h"
#include "core/IdentifierSource.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockCorrectionSignal.h"
#include "core/TodaySummary.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/TimeBlockGranularityProfile.h"
#include "timeline/draft/ClassifiedEventReuse.h"
#include "timeline/lane/FinalTimelineActivityMemo.h"

#include <optional>
#include <vector>

// One redraft of the current day from its captured events: draft, reconcile with the
// blocks shown before, merge around the blocks that must survive, project the activity
// lane. Pure; the store publishes and saves the result.
namespace TodayRedraftPipeline {

inline constexpr double idleGapThreshold = 300;
inline constexpr int correctionWindowDays = 14;
inline constexpr std::int64_t correctionLimit = 100;

// Everything but the events, which the caller keeps (a heavy day holds thousands).
struct Inputs {
    std::vector<Theme> themes;
    std::vector<TimeBlockCorrectionSignal> correctionSignals;
    std::vector<FocusSession> manualFocusSessions;
    std::vector<TimeBlock> previousBlocks;
    TimeBlockGranularityProfile granularity = TimeBlockGranularityProfile::moreContinuous;
    ClosedDateRange evidenceRange;
    QDateTime now;
    // The lane entries of the caller's last run, reused where a block reads the same.
    FinalTimelineActivityMemo* laneMemo = nullptr;
    // The classified events of the caller's last run, reused where an event reads the same.
    ClassifiedEventReuse* classifiedReuse = nullptr;
};

struct Result {
    QDateTime now; // the draft's moment
    std::vector<TimeBlock> blocks;
    std::vector<ActivityEvent> activityEvents;
    TodaySummary draftSummary;

    friend bool operator==(const Result&, const Result&) = default;
};

// None when the generator keeps no event.
std::optional<Result> run(const Inputs& inputs, const std::vector<CapturedActivityEvent>& events,
    const EventLabelRecognizing& recognizer, const Calendar& calendar,
    const IdentifierSource& newIdentifier = randomIdentifier);

// The manual sessions of the day, with the running one in place of its stored copy.
std::vector<FocusSession> manualFocusSessions(
    const std::vector<FocusTimelineSession>& sessions, const std::optional<FocusSession>& activeSession);

// 14 calendar days before `now`.
QDateTime correctionWindowStart(const QDateTime& now, const Calendar& calendar);

} // namespace TodayRedraftPipeline
