#pragma once

#include "core/Json.h"

// Why a turn has no answer; also kept on the user message of an unavailable turn.
enum class IvraTurnErrorCategory {
    routeUnavailable,
    contextUnavailable,
    contractInvalid,
    interrupted,
    cancelled,
    persistence,
    unknown,
};

template <>
struct Json::EnumNames<IvraTurnErrorCategory> {
    static constexpr std::array entries { std::pair { IvraTurnErrorCategory::routeUnavailable, "routeUnavailable" },
        std::pair { IvraTurnErrorCategory::contextUnavailable, "contextUnavailable" },
        std::pair { IvraTurnErrorCategory::contractInvalid, "contractInvalid" },
        std::pair { IvraTurnErrorCategory::interrupted, "interrupted" },
        std::pair { IvraTurnErrorCategory::cancelled, "cancelled" },
        std::pair { IvraTurnErrorCategory::persistence, "persistence" },
        std::pair { IvraTurnErrorCategory::unknown, "unknown" } };
};
