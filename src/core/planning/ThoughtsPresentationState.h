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

    friend bool operator==(const ThoughtsPresentationState&, const ThoughtsPresentationState&) = default;
};
