#pragma once

#include "core/Direction.h"
#include "core/Json.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// What a direction's projects row keeps in metadata_json. The key "directionKind" is
// what makes the row a direction row.
struct DirectionProjectMetadata {
    std::optional<DirectionKind> directionKind;
    std::optional<QString> description;
    std::optional<std::vector<QUuid>> labelIds;
    std::optional<std::int64_t> actualMinutesToday;
    std::optional<std::int64_t> actualMinutesWeek;
    std::optional<std::int64_t> pendingCount;
    std::optional<std::int64_t> sortIndex;

    friend bool operator==(const DirectionProjectMetadata&, const DirectionProjectMetadata&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("directionKind", directionKind)
            .set("description", description)
            .set("labelIds", labelIds)
            .set("actualMinutesToday", actualMinutesToday)
            .set("actualMinutesWeek", actualMinutesWeek)
            .set("pendingCount", pendingCount)
            .set("sortIndex", sortIndex);
    }
    static DirectionProjectMetadata fromJson(const Json::Reader& r)
    {
        return { r.optional<DirectionKind>("directionKind"), r.optional<QString>("description"),
            r.optional<std::vector<QUuid>>("labelIds"), r.optional<std::int64_t>("actualMinutesToday"),
            r.optional<std::int64_t>("actualMinutesWeek"), r.optional<std::int64_t>("pendingCount"),
            r.optional<std::int64_t>("sortIndex") };
    }
};
