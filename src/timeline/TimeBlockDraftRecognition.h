#pragma once

#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/ClosedDateRange.h"
#include "core/Theme.h"
#include "timeline/ClassifiedEvent.h"
#include "timeline/DeclaredFocusContexts.h"
#include "timeline/EventLabelRecognizing.h"

#include <optional>
#include <vector>

class ClassifiedEventReuse;

// The first stage of a draft: the events that belong to the drafted interval, in time
// order, each with an interval no other kept event overlaps, and what the recognizer
// makes of it; then the classified events every later stage works on.
namespace TimeBlockDraftGenerator {

// The events long enough to show (an open one always is; a closed one from 5 seconds),
// in the given order.
std::vector<CapturedActivityEvent> userVisibleEvents(
    const std::vector<CapturedActivityEvent>& from, const QDateTime& now);

// Whether the recognised events carry their captured metadata: no stage of a draft reads it.
enum class CapturedMetadata { kept, left };

// Without an evidence range the interval is the calendar day (from midnight) of `now`.
// Ordered by recorded start, equal starts in the given order; an event that lies wholly
// inside earlier kept ones is dropped.
std::vector<RecognizedEvent> recognizeEvents(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    const std::optional<ClosedDateRange>& evidenceRange, const QDateTime& now, const Calendar& calendar,
    RecognitionDiagnostics diagnostics = RecognitionDiagnostics::kept,
    CapturedMetadata metadata = CapturedMetadata::kept);

ClassifiedEvent classifiedEvent(
    const RecognizedEvent& event, const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes);

// classifiedEvent for each in turn; what only depends on the application or the texts of
// an event (and the projects) is worked out once per distinct value and kept for later
// drafts on the same thread while the projects stay the same.
std::vector<ClassifiedEvent> classifiedEvents(const std::vector<RecognizedEvent>& events,
    const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes);
// The same, taking the events' parts over instead of copying them.
std::vector<ClassifiedEvent> classifiedEvents(std::vector<RecognizedEvent>&& events,
    const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes);

// What recognizeEvents and then classifiedEvents give a draft (without the diagnostics, the
// provenance and the captured metadata), for the events of `evidenceRange`, apart as
// segmentation takes them (ClassifiedDay::merged gives them in time order); the results of
// events unchanged since the last call with `reuse` are taken from it, and `reuse` is left
// holding this call's arrays, which the next call edits in place where nobody else holds
// them by then.
ClassifiedDay classifiedDayReusing(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer, const ClosedDateRange& evidenceRange,
    const QDateTime& now, const Calendar& calendar, const DisplayCorrectionProjection& corrections,
    ClassifiedEventReuse& reuse);

// Empties what this thread kept between drafts, so the next draft costs what a first one does.
void forgetKeptClassificationFacts();

// The kind of tool the application is, where that says something about the work: none for
// time trackers, system surfaces, file browsers and unknown applications.
std::optional<AppToolType> objectiveToolType(const CapturedActivityEvent& event);

} // namespace TimeBlockDraftGenerator
