#pragma once

#include "core/Calendar.h"
#include "core/CapturedActivityEvent.h"
#include "core/IdentifierSource.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "timeline/EventLabelRecognizing.h"
#include "timeline/TimeBlockGranularityProfile.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

// Whether a block the user sees as one stretch falls apart into several activities when
// its own interval is drafted again on its own: the plan is the generator's segmentation
// of the block's events alone, offered only when it covers the whole block without gaps.
namespace TimeBlockAutomaticSplitPlanner {

// At least two finished blocks, ordered by start, covering the block within a second at
// every seam; empty otherwise. Recording, idle and skipped blocks and blocks without an
// end have no plan. The events are read in the 03:00 day that holds the block's start, so
// a block that ends just before midnight or starts in the small hours plans like any
// other.
std::vector<TimeBlock> plannedBlocks(const TimeBlock& block, const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    TimeBlockGranularityProfile granularity, const Calendar& calendar,
    const IdentifierSource& newIdentifier = randomIdentifier);

// The part of `event` inside [from, to); an open event runs to `to`. None when nothing of
// it lies inside.
std::optional<CapturedActivityEvent> clipped(
    const CapturedActivityEvent& event, const QDateTime& from, const QDateTime& to);

// The blocks, sorted by start, run from `from` to `to` with every start and end within one
// second of its neighbour.
bool hasContinuousCoverage(const std::vector<TimeBlock>& blocks, const QDateTime& from, const QDateTime& to);

} // namespace TimeBlockAutomaticSplitPlanner

// The split check ended because its caller no longer wants the answer.
class SplitAvailabilityCancelled : public std::runtime_error {
public:
    SplitAvailabilityCancelled() : std::runtime_error("split availability check cancelled") { }
};

// A snapshot of everything the split check needs, so it can run on a background thread
// without touching the store.
struct DetachedAutomaticSplitAvailabilityRequest {
    QUuid blockID;
    QDateTime blockStartAt;
    QDateTime blockEndAt; // blocks without an end are never checked
    QString blockStateRawValue;
    std::vector<CapturedActivityEvent> events; // the day's events that overlap the block
    std::vector<Theme> themes;
    std::shared_ptr<const EventLabelRecognizing> recognizer;
    QString granularityRawValue;
    Calendar calendar; // the device's calendar when the request was made

    // True when a plan exists at the requested profile or, failing that, the next finer
    // one. Throws SplitAvailabilityCancelled as soon as `isCancelled` answers true.
    bool run(const std::function<bool()>& isCancelled = {}, const IdentifierSource& newIdentifier
        = randomIdentifier) const;
};
