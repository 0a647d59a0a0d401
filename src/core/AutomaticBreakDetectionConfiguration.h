#pragma once

#include "core/Json.h"

// The switch of the automatic break detection; on unless a stored setting says otherwise.
struct AutomaticBreakDetectionConfiguration {
    bool isEnabled = true;

    friend bool operator==(const AutomaticBreakDetectionConfiguration&,
        const AutomaticBreakDetectionConfiguration&)
        = default;

    QJsonObject toJson() const { return Json::Writer().set("isEnabled", isEnabled); }
    // The key is required even though the record has a default: {} is not a setting.
    static AutomaticBreakDetectionConfiguration fromJson(const Json::Reader& r)
    {
        return { r.required<bool>("isEnabled") };
    }
};
