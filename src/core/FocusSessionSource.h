#pragma once

#include "core/Json.h"

// Which kind a focus session is, where only the kind matters (drawing, stored rows).
enum class FocusSessionSource { manual, inferred };

template <>
struct Json::EnumNames<FocusSessionSource> {
    static constexpr std::array entries {
        std::pair { FocusSessionSource::manual, "manual" },
        std::pair { FocusSessionSource::inferred, "inferred" },
    };
};
