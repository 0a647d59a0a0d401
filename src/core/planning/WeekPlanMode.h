#pragma once

#include "core/Json.h"

// The week page's two modes; the stored names are the tab texts.
enum class WeekPlanMode { feedback, plan };

template <>
struct Json::EnumNames<WeekPlanMode> {
    static constexpr std::array entries { std::pair { WeekPlanMode::feedback, "反馈" },
        std::pair { WeekPlanMode::plan, "计划" } };
};
