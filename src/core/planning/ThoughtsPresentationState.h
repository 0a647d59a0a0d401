#pragma once

#include "core/planning/ThoughtsPresentationMode.h"
#include "core/planning/ThoughtSourceID.h"

#include <QString>

#include <optional>

// What the thoughts panel shows; the store starts it as the day's reading, not expanded.
struct ThoughtsPresentationState {
    ThoughtsPresentationMode mode = ThoughtsPresentationMode::day;
    std::optional<QString> selectedDateKey; // the day chosen in the expanded reading
    std::optional<ThoughtSourceID> anchor; // the thought the expanded reading scrolls to
    bool isExpanded = false;

    // The recent reading shows at most this many of the latest days that have thoughts,
    // the expanded reading at most expandedDayLimit.
    static constexpr int recentDayLimit = 14;
    static constexpr int expandedDayLimit = 60;

    friend bool operator==(const ThoughtsPresentationState&, const ThoughtsPresentationState&) = default;
};
