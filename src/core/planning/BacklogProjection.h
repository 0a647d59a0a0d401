#pragma once

#include "core/planning/BacklogItem.h"

#include <vector>

// The open backlog entries by bucket, oldest first (creation time, then identifier text).
struct BacklogProjection {
    std::vector<BacklogItem> thisMonth;
    std::vector<BacklogItem> nextMonth;
    std::vector<BacklogItem> someday;

    static BacklogProjection make(const std::vector<BacklogItem>& items);

    friend bool operator==(const BacklogProjection&, const BacklogProjection&) = default;
};
