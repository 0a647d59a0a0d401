#pragma once

#include "core/Json.h"

#include <QString>

#include <cstdint>

// Whether the value is time to invest or an upper bound. A type of its own, though it
// shares two stored values with DirectionKind.
enum class ExpectationKind { invest, boundary };
enum class ExpectationPeriod { daily, weekly };
enum class ExpectationUnit { hour, minute };

template <>
struct Json::EnumNames<ExpectationKind> {
    static constexpr std::array entries {
        std::pair { ExpectationKind::invest, "invest" },
        std::pair { ExpectationKind::boundary, "boundary" },
    };
};

template <>
struct Json::EnumNames<ExpectationPeriod> {
    static constexpr std::array entries {
        std::pair { ExpectationPeriod::daily, "每天" },
        std::pair { ExpectationPeriod::weekly, "每周" },
    };
};

template <>
struct Json::EnumNames<ExpectationUnit> {
    static constexpr std::array entries {
        std::pair { ExpectationUnit::hour, "h" },
        std::pair { ExpectationUnit::minute, "m" },
    };
};

// The time the user hopes to invest in a direction, or the bound to keep it within.
struct DirectionExpectation {
    ExpectationKind kind = ExpectationKind::invest;
    ExpectationPeriod period = ExpectationPeriod::weekly;
    std::int64_t value = 0; // in `unit`
    ExpectationUnit unit = ExpectationUnit::hour;

    // "每周希望投入 10h", "每天上限 1h".
    QString summary() const;

    friend bool operator==(const DirectionExpectation&, const DirectionExpectation&) = default;

    QJsonObject toJson() const;
    static DirectionExpectation fromJson(const Json::Reader& r);
};
