#pragma once

#include "core/Json.h"

// Where a break came from.
enum class BreakSessionSource { automatic, manual };

template <>
struct Json::EnumNames<BreakSessionSource> {
    static constexpr std::array entries {
        std::pair { BreakSessionSource::automatic, "automatic" },
        std::pair { BreakSessionSource::manual, "manual" },
    };
};
