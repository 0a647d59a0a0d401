#pragma once

#include "core/TimeBlock.h"
#include "core/ZedeRiviDayBoundary.h"

#include <optional>
#include <vector>

// The blocks waiting for review, recomputed from the day on screen on every read.
namespace PendingReviewQueue {

// needsConfirmation, idle or mergeSuggested, and overlapping the day (an open block runs
// to the day's end).
bool waitsForReview(const TimeBlock& block, const ZedeRiviDayRange& day);

// Waiting blocks in timeline order.
std::vector<TimeBlock> blocks(const std::vector<TimeBlock>& dayBlocks, const ZedeRiviDayRange& day);

// The first queued block starting strictly after the reviewed block's start, else the first
// of the queue; none when the queue is empty. An unknown block counts as starting at the
// beginning of time.
std::optional<QUuid> nextAfter(
    const std::vector<TimeBlock>& dayBlocks, const std::vector<TimeBlock>& queue, const QUuid& reviewed);

} // namespace PendingReviewQueue
