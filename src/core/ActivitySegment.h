#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// Time one application held within an activity segment.
struct AppActivitySummary {
    QUuid id;
    QString appName;
    double duration = 0; // seconds
    std::optional<QString> iconKey;

    friend bool operator==(const AppActivitySummary&, const AppActivitySummary&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer().set("id", id).set("appName", appName).set("duration", duration).set("iconKey", iconKey);
    }
    static AppActivitySummary fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QString>("appName"), r.required<double>("duration"),
            r.optional<QString>("iconKey") };
    }
};

// A coarse segment of the day's activity: the applications that dominated it and how often
// the user switched.
struct ActivitySegment {
    QUuid id;
    QDateTime startAt;
    QDateTime endAt;
    std::vector<AppActivitySummary> dominantApps;
    std::int64_t switchCount = 0;
    bool isIdle = false;

    friend bool operator==(const ActivitySegment&, const ActivitySegment&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("id", id)
            .set("startAt", startAt)
            .set("endAt", endAt)
            .set("dominantApps", dominantApps)
            .set("switchCount", switchCount)
            .set("isIdle", isIdle);
    }
    static ActivitySegment fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QDateTime>("startAt"), r.required<QDateTime>("endAt"),
            r.required<std::vector<AppActivitySummary>>("dominantApps"), r.required<std::int64_t>("switchCount"),
            r.required<bool>("isIdle") };
    }
};
