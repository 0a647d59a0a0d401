#pragma once

#include "core/Json.h"

// How sure the drafting of a block was; stored by case name.
enum class ConfidenceLevel { high, medium, low };

template <>
struct Json::EnumNames<ConfidenceLevel> {
    static constexpr std::array entries {
        std::pair { ConfidenceLevel::high, "high" },
        std::pair { ConfidenceLevel::medium, "medium" },
        std::pair { ConfidenceLevel::low, "low" },
    };
};
