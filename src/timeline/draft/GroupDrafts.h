#pragma once

#include "core/ActivityEvent.h"
#include "core/TimeBlock.h"
#include "timeline/ClassifiedEvent.h"

#include <cstddef>
#include <optional>
#include <vector>

// What a draft made of each activity group that did not end near its `now`: the block and
// the lane rows are a function of the group's events, its classification and the gap
// threshold alone, but for the evidence identifiers, which are drawn afresh each time.
struct GroupDrafts {
    struct Group {
        size_t begin = 0; // the group's stretch of the day's active array
        size_t end = 0;
        ActivityClassification classification;
        double gapThreshold = 0;
        TimeBlock block;
        // Per identifier the block drew, in turn: the evidence line it names, if any.
        std::vector<std::optional<size_t>> draws;
        std::vector<ActivityEvent> rows;
    };
    std::vector<Group> groups; // ascending
};
