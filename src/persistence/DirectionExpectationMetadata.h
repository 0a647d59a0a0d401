#pragma once

#include "core/DirectionExpectation.h"
#include "core/Json.h"

#include <cstdint>
#include <optional>

// What a direction's expectation row in intentions keeps in metadata_json. The key
// "isDirectionExpectation" marks the row. The expectation is read from the four values
// only when all four are present.
struct DirectionExpectationMetadata {
    std::optional<bool> isDirectionExpectation;
    std::optional<ExpectationKind> kind;
    std::optional<ExpectationPeriod> period;
    std::optional<std::int64_t> value;
    std::optional<ExpectationUnit> unit;

    friend bool operator==(const DirectionExpectationMetadata&, const DirectionExpectationMetadata&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("isDirectionExpectation", isDirectionExpectation)
            .set("kind", kind)
            .set("period", period)
            .set("value", value)
            .set("unit", unit);
    }
    static DirectionExpectationMetadata fromJson(const Json::Reader& r)
    {
        return { r.optional<bool>("isDirectionExpectation"), r.optional<ExpectationKind>("kind"),
            r.optional<ExpectationPeriod>("period"), r.optional<std::int64_t>("value"),
            r.optional<ExpectationUnit>("unit") };
    }
};
