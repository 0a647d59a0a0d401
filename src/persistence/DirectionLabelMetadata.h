#pragma once

#include "core/Json.h"
#include "core/TimeBlockLabel.h"

#include <QString>

#include <cstdint>
#include <optional>

// What a direction label's labels row keeps in metadata_json. The key "isDirectionLabel"
// marks the row; its value is never consulted.
struct DirectionLabelMetadata {
    std::optional<bool> isDirectionLabel;
    std::optional<QString> description;
    std::optional<std::int64_t> sortIndex;
    std::optional<bool> isFocusEligible;
    std::optional<bool> isBreakDetectionEligible;
    std::optional<TimeBlockLabel> systemLabel;

    friend bool operator==(const DirectionLabelMetadata&, const DirectionLabelMetadata&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("isDirectionLabel", isDirectionLabel)
            .set("description", description)
            .set("sortIndex", sortIndex)
            .set("isFocusEligible", isFocusEligible)
            .set("isBreakDetectionEligible", isBreakDetectionEligible)
            .set("systemLabel", systemLabel);
    }
    static DirectionLabelMetadata fromJson(const Json::Reader& r)
    {
        return { r.optional<bool>("isDirectionLabel"), r.optional<QString>("description"),
            r.optional<std::int64_t>("sortIndex"), r.optional<bool>("isFocusEligible"),
            r.optional<bool>("isBreakDetectionEligible"), r.optional<TimeBlockLabel>("systemLabel") };
    }
};
