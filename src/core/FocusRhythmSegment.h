#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

// One segment of the day's focus rhythm band; offsets are fractions of the band's width.
struct FocusRhythmSegment {
    QUuid id;
    QString startLabel; // "HH:mm"
    bool isDone = false;
    bool isCurrent = false;
    double leftPercent = 0; // 0.04 means 4 %
    double widthPercent = 0;

    friend bool operator==(const FocusRhythmSegment&, const FocusRhythmSegment&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("id", id)
            .set("startLabel", startLabel)
            .set("isDone", isDone)
            .set("isCurrent", isCurrent)
            .set("leftPercent", leftPercent)
            .set("widthPercent", widthPercent);
    }
    static FocusRhythmSegment fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QString>("startLabel"), r.required<bool>("isDone"),
            r.required<bool>("isCurrent"), r.required<double>("leftPercent"), r.required<double>("widthPercent") };
    }
};
