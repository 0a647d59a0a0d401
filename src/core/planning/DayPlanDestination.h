#pragma once

#include "core/Json.h"

// Where a todo goes in a day plan.
enum class DayPlanDestination { core, task };

template <>
struct Json::EnumNames<DayPlanDestination> {
    static constexpr std::array entries { std::pair { DayPlanDestination::core, "core" },
        std::pair { DayPlanDestination::task, "task" } };
};
