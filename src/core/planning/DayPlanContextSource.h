#pragma once

#include "core/Json.h"

// The eight planning context sources beside the day plan, also the drawer's root tabs.
// In memory only.
enum class DayPlanContextSource { overview, thoughts, handoff, calendar, todos, weeklyContext, habits, backlog };

template <>
struct Json::EnumNames<DayPlanContextSource> {
    static constexpr std::array entries { std::pair { DayPlanContextSource::overview, "overview" },
        std::pair { DayPlanContextSource::thoughts, "thoughts" }, std::pair { DayPlanContextSource::handoff, "handoff" },
        std::pair { DayPlanContextSource::calendar, "calendar" }, std::pair { DayPlanContextSource::todos, "todos" },
        std::pair { DayPlanContextSource::weeklyContext, "weeklyContext" },
        std::pair { DayPlanContextSource::habits, "habits" }, std::pair { DayPlanContextSource::backlog, "backlog" } };
};
