#pragma once

#include "core/FocusInferenceConfiguration.h"
#include "core/Json.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <vector>

// Time one direction label held inside the observed window.
struct FocusInferenceLabelEvidence {
    QUuid labelID;
    QString labelName; // the UUID text when no name is known
    double duration = 0;
    double share = 0;

    friend bool operator==(const FocusInferenceLabelEvidence&, const FocusInferenceLabelEvidence&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("labelID", labelID)
            .set("labelName", labelName)
            .set("duration", duration)
            .set("share", share);
    }
    static FocusInferenceLabelEvidence fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("labelID"), r.required<QString>("labelName"), r.required<double>("duration"),
            r.required<double>("share") };
    }
};

// Time one application or web domain held inside the observed window.
struct FocusInferenceNamedEvidence {
    QString name;
    double duration = 0;

    friend bool operator==(const FocusInferenceNamedEvidence&, const FocusInferenceNamedEvidence&) = default;

    QJsonObject toJson() const { return Json::Writer().set("name", name).set("duration", duration); }
    static FocusInferenceNamedEvidence fromJson(const Json::Reader& r)
    {
        return { r.required<QString>("name"), r.required<double>("duration") };
    }
};

// Why one inferred session was judged to be focus. Stored as it was computed: nothing is
// clamped or defaulted on reading, and list order is part of equality.
struct FocusInferenceEvidenceSnapshot {
    std::int64_t inferenceVersion = 1;
    FocusInferenceConfiguration configuration;
    double observationDuration = 0;
    double eligibleShare = 0;
    std::int64_t switchCount = 0;
    std::vector<FocusInferenceLabelEvidence> labelDistribution; // longest first
    std::vector<FocusInferenceNamedEvidence> apps; // longest first
    std::vector<FocusInferenceNamedEvidence> domains; // longest first

    friend bool operator==(const FocusInferenceEvidenceSnapshot&, const FocusInferenceEvidenceSnapshot&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("inferenceVersion", inferenceVersion)
            .set("configuration", configuration)
            .set("observationDuration", observationDuration)
            .set("eligibleShare", eligibleShare)
            .set("switchCount", switchCount)
            .set("labelDistribution", labelDistribution)
            .set("apps", apps)
            .set("domains", domains);
    }
    static FocusInferenceEvidenceSnapshot fromJson(const Json::Reader& r)
    {
        return { r.required<std::int64_t>("inferenceVersion"),
            r.required<FocusInferenceConfiguration>("configuration"), r.required<double>("observationDuration"),
            r.required<double>("eligibleShare"), r.required<std::int64_t>("switchCount"),
            r.required<std::vector<FocusInferenceLabelEvidence>>("labelDistribution"),
            r.required<std::vector<FocusInferenceNamedEvidence>>("apps"),
            r.required<std::vector<FocusInferenceNamedEvidence>>("domains") };
    }
};
