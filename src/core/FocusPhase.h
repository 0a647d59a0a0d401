#pragma once

#include "core/Json.h"

// Where the focus feature stands; derived from the focus state, never set directly.
enum class FocusPhase { ready, active, paused, ended };

template <>
struct Json::EnumNames<FocusPhase> {
    static constexpr std::array entries {
        std::pair { FocusPhase::ready, "ready" },
        std::pair { FocusPhase::active, "active" },
        std::pair { FocusPhase::paused, "paused" },
        std::pair { FocusPhase::ended, "ended" },
    };
};
