#pragma once

#include "core/Calendar.h"
#include "core/IdentifierSource.h"
#include "core/TimeBlock.h"
#include "core/ZedeRiviDayBoundary.h"

#include <optional>
#include <set>
#include <vector>

// Which blocks may be joined, what a merge makes of them and how a merge is given back.
// Days are the 03:00 days of the timeline, so blocks after midnight merge like any other.
namespace TimeBlockMergeRules {

// Visible, not recording, not idle, and finished.
bool isEligibleMergeNeighbor(const TimeBlock& block);

// Whether a block outside `excluding`, of any state, overlaps [lower, upper); an open block
// runs to `now`.
bool hasInterveningBlock(const std::vector<TimeBlock>& blocks, const QDateTime& lower, const QDateTime& upper,
    const std::set<QUuid>& excluding, const QDateTime& now);

// Two or more ticked eligible blocks in order, none overlapping the next, with no other
// block in the gaps between them.
bool canMergeSelected(const std::vector<TimeBlock>& blocks, const std::set<QUuid>& ticked, const QDateTime& now);

// The finished eligible block just before (after) the block with `id`, with nothing in
// between; none when the block or its neighbour lies outside `day` or is not eligible.
std::optional<TimeBlock> mergeablePrevious(const std::vector<TimeBlock>& blocks, const QUuid& id,
    const ZedeRiviDayRange& day, const QDateTime& now, const Calendar& calendar);
std::optional<TimeBlock> mergeableNext(const std::vector<TimeBlock>& blocks, const QUuid& id,
    const ZedeRiviDayRange& day, const QDateTime& now, const Calendar& calendar);

// The flat list of blocks a block was made of (itself when it was never merged), each
// without a merge record of its own.
std::vector<TimeBlock> recoverableBlocks(const TimeBlock& block);

// `target` grown by `source`: the target's identity and content, the span of both, their
// evidence once each plus the "合并" line, and the constituents of both.
TimeBlock merged(const TimeBlock& source, const TimeBlock& target, const Calendar& calendar,
    const IdentifierSource& newIdentifier);

// The stored constituents of a merged block when they still fit it exactly: at least two,
// distinct, finished, none skipped, recording or idle, not overlapping, from the block's
// start to its end. Empty otherwise.
std::vector<TimeBlock> undoPlan(const TimeBlock& block);

} // namespace TimeBlockMergeRules
