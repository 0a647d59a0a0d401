#pragma once

#include "core/Json.h"

// Which reading the thoughts panel shows: the day on screen, or the recent days.
enum class ThoughtsPresentationMode { day, recent };

template <>
struct Json::EnumNames<ThoughtsPresentationMode> {
    static constexpr std::array entries { std::pair { ThoughtsPresentationMode::day, "day" },
        std::pair { ThoughtsPresentationMode::recent, "recent" } };
};
