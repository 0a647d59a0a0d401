#pragma once

#include "core/BreakSessionSource.h"
#include "core/Json.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// One break. `endedAt` is always present: a manual break carries its planned end from the
// moment it starts. The two optional identifiers belong to automatic breaks only.
struct BreakSession {
    QUuid id;
    QDateTime startedAt;
    QDateTime endedAt;
    BreakSessionSource source = BreakSessionSource::manual;
    std::optional<QUuid> governingLabelID; // direction label of the interrupted activity
    std::optional<QUuid> idleEventID; // captured event of the idle period

    friend bool operator==(const BreakSession&, const BreakSession&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("id", id)
            .set("startedAt", startedAt)
            .set("endedAt", endedAt)
            .set("source", source)
            .set("governingLabelID", governingLabelID)
            .set("idleEventID", idleEventID);
    }
    static BreakSession fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QDateTime>("startedAt"), r.required<QDateTime>("endedAt"),
            r.required<BreakSessionSource>("source"), r.optional<QUuid>("governingLabelID"),
            r.optional<QUuid>("idleEventID") };
    }
};
