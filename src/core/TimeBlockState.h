#pragma once

#include "core/Json.h"

// Where a block stands in the user's review; stored by case name.
enum class TimeBlockState {
    confirmed,
    needsConfirmation,
    idle,
    recording,
    mergeSuggested,
    skipped,
    deviated,
};

template <>
struct Json::EnumNames<TimeBlockState> {
    static constexpr std::array entries {
        std::pair { TimeBlockState::confirmed, "confirmed" },
        std::pair { TimeBlockState::needsConfirmation, "needsConfirmation" },
        std::pair { TimeBlockState::idle, "idle" },
        std::pair { TimeBlockState::recording, "recording" },
        std::pair { TimeBlockState::mergeSuggested, "mergeSuggested" },
        std::pair { TimeBlockState::skipped, "skipped" },
        std::pair { TimeBlockState::deviated, "deviated" },
    };
};
