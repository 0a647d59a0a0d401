#pragma once

#include "core/ClosedDateRange.h"
#include "core/TimeBlock.h"

#include <QDateTime>

#include <vector>

// Cuts every fresh draft block around the protected blocks in its way, drops remnants too
// short to show (under 300 seconds) and gives each remnant a deterministic identifier.
// The result is the day's list: the protected blocks inside the window plus the slices.
namespace LiveDraftBlockMerger {

// Sorted by start; equal starts keep their place: protected blocks before slices, slices in
// draft order.
std::vector<TimeBlock> merge(const std::vector<TimeBlock>& draftBlocks,
    const std::vector<TimeBlock>& protectedBlocks, const ClosedDateRange& within, const QDateTime& now);
// The same, taking the draft blocks over rather than copying them.
std::vector<TimeBlock> merge(std::vector<TimeBlock>&& draftBlocks, const std::vector<TimeBlock>& protectedBlocks,
    const ClosedDateRange& within, const QDateTime& now);

// The pieces of one draft block outside `excluding`, in time order. A draft that nothing
// overlaps comes back unchanged, whatever its length.
std::vector<TimeBlock> slices(const TimeBlock& draft, const std::vector<TimeBlock>& excluding, const QDateTime& now);

// Each starts strictly before the other's end; an open block runs until `now`.
bool overlaps(const TimeBlock& a, const TimeBlock& b, const QDateTime& now);

// The identifier of the piece [startAt, endAt) of `draft`. The trailing piece of a draft
// still recording is named by its start alone, as its end moves with every refresh.
QUuid stableDerivedBlockId(const TimeBlock& draft, const QDateTime& startAt, const std::optional<QDateTime>& endAt);

} // namespace LiveDraftBlockMerger
