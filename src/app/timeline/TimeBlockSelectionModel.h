#pragma once

#include "core/TimeBlock.h"

#include <QUuid>

#include <optional>
#include <set>
#include <vector>

// The block selection of the day on screen: the primary block (inspector, highlight) and
// the ticked blocks of a batch. The primary may exist without ticks and need not be ticked.
struct TimeBlockSelection {
    std::optional<QUuid> primary;
    std::set<QUuid> ticked;

    friend bool operator==(const TimeBlockSelection&, const TimeBlockSelection&) = default;
};

namespace TimeBlockSelectionModel {

// The ticked blocks that are not skipped, in timeline order.
std::vector<TimeBlock> selectedBlocks(const std::vector<TimeBlock>& blocks, const std::set<QUuid>& ticked);
std::vector<QUuid> orderedSelectedIDs(const std::vector<TimeBlock>& blocks, const std::set<QUuid>& ticked);

// Ticks or unticks a block. False, with nothing changed, for an unknown or skipped block.
// Unticking the primary hands it to the latest-starting remaining ticked block; ticking
// with no primary makes the ticked block primary.
bool toggle(const std::vector<TimeBlock>& blocks, TimeBlockSelection& selection, const QUuid& id);

// After the blocks changed: ticks only on existing visible blocks; a primary that is gone
// or skipped gives way to the latest ticked block.
void normalize(const std::vector<TimeBlock>& blocks, TimeBlockSelection& selection);

} // namespace TimeBlockSelectionModel
