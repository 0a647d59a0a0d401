#pragma once

#include "core/Json.h"

// What the week page's context panel shows. In memory only.
enum class WeekPlanContextSource { goals, previousContexts, previousJudgment, habits, backlog };

template <>
struct Json::EnumNames<WeekPlanContextSource> {
    static constexpr std::array entries { std::pair { WeekPlanContextSource::goals, "goals" },
        std::pair { WeekPlanContextSource::previousContexts, "previousContexts" },
        std::pair { WeekPlanContextSource::previousJudgment, "previousJudgment" },
        std::pair { WeekPlanContextSource::habits, "habits" }, std::pair { WeekPlanContextSource::backlog, "backlog" } };
};
