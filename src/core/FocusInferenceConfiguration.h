#pragma once

#include "core/Json.h"

#include <cstdint>

// The tuning of automatic focus inference. The values are kept as configured; the
// inference itself clamps them when it runs.
struct FocusInferenceConfiguration {
    std::int64_t minimumObservationMinutes = 15;
    double minimumEligibleShare = 0.75;

    friend bool operator==(const FocusInferenceConfiguration&, const FocusInferenceConfiguration&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("minimumObservationMinutes", minimumObservationMinutes)
            .set("minimumEligibleShare", minimumEligibleShare);
    }
    static FocusInferenceConfiguration fromJson(const Json::Reader& r)
    {
        return { r.required<std::int64_t>("minimumObservationMinutes"), r.required<double>("minimumEligibleShare") };
    }
};
