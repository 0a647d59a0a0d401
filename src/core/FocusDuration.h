#pragma once

#include "core/Json.h"

#include <QString>

#include <cstdint>
#include <optional>

// The planned length of a focus session; `open` has no planned end.
enum class FocusDuration { open, m25, m45, m60, m90 };

template <>
struct Json::EnumNames<FocusDuration> {
    static constexpr std::array entries {
        std::pair { FocusDuration::open, "不设时长" },
        std::pair { FocusDuration::m25, "25m" },
        std::pair { FocusDuration::m45, "45m" },
        std::pair { FocusDuration::m60, "60m" },
        std::pair { FocusDuration::m90, "90m" },
    };
};

namespace FocusDurations {

// Whole minutes; absent for `open`.
constexpr std::optional<std::int64_t> minutes(FocusDuration duration)
{
    switch (duration) {
    case FocusDuration::open:
        return std::nullopt;
    case FocusDuration::m25:
        return 25;
    case FocusDuration::m45:
        return 45;
    case FocusDuration::m60:
        return 60;
    case FocusDuration::m90:
        return 90;
    }
    return std::nullopt;
}

constexpr std::optional<std::int64_t> seconds(FocusDuration duration)
{
    const auto m = minutes(duration);
    return m ? std::optional<std::int64_t>(*m * 60) : std::nullopt;
}

// What the duration picker and the top panel show.
QString displayText(FocusDuration duration);

} // namespace FocusDurations
