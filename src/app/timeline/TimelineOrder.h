#pragma once

#include "core/TimeBlock.h"

#include <vector>

// The one order of blocks on a timeline: start ascending, equal starts by the identifier's
// upper-case hyphenated text. Selection, merges, splits and edits all sort by it.
namespace TimelineOrder {

bool before(const TimeBlock& a, const TimeBlock& b);
void sort(std::vector<TimeBlock>& blocks);

} // namespace TimelineOrder
