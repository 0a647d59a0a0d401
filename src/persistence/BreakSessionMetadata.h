#pragma once

#include "core/Json.h"

#include <QUuid>

#include <optional>

// What a break session row keeps in metadata_json.
struct BreakSessionMetadata {
    std::optional<QUuid> governingLabelID;
    std::optional<QUuid> idleEventID;

    friend bool operator==(const BreakSessionMetadata&, const BreakSessionMetadata&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer().set("governingLabelID", governingLabelID).set("idleEventID", idleEventID);
    }
    static BreakSessionMetadata fromJson(const Json::Reader& r)
    {
        return { r.optional<QUuid>("governingLabelID"), r.optional<QUuid>("idleEventID") };
    }
};
