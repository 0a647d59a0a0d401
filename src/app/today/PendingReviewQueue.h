#pragma once

#include "core/TimeBlock.h"
#include "core/ZedeRiviDayBoundary.h"

#include <vector>

// Which blocks of a day still wait for the user's review, in the order they are offered.
namespace PendingReviewQueue {

// Blocks that need confirmation, are idle or are suggested for merging and overlap `range`
// (an open block runs to the range's end), earliest first; equal starts are ordered by the
// upper-case identifier text, so the order never changes between evaluations.
std::vector<TimeBlock> orderedBlocks(const std::vector<TimeBlock>& blocks, const ZedeRiviDayRange& range);

} // namespace PendingReviewQueue
