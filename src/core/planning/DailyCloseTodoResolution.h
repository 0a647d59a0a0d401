#pragma once

#include "core/Json.h"

// What a close decides for one todo. Only `tomorrow` carries meaning in the close's rules;
// the others are read back from stored drafts and count as "not tomorrow".
enum class DailyCloseTodoResolution { completed, tomorrow, thisWeek, dropped };

template <>
struct Json::EnumNames<DailyCloseTodoResolution> {
    static constexpr std::array entries { std::pair { DailyCloseTodoResolution::completed, "completed" },
        std::pair { DailyCloseTodoResolution::tomorrow, "tomorrow" },
        std::pair { DailyCloseTodoResolution::thisWeek, "thisWeek" },
        std::pair { DailyCloseTodoResolution::dropped, "dropped" } };
};
