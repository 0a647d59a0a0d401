#pragma once

#include "core/Json.h"

// The two lists a new todo can be filed into: the day key or the week key of now.
enum class ActionTodoBucket { today, thisWeek };

template <>
struct Json::EnumNames<ActionTodoBucket> {
    static constexpr std::array entries { std::pair { ActionTodoBucket::today, "today" },
        std::pair { ActionTodoBucket::thisWeek, "thisWeek" } };
};
