#pragma once

#include "core/Json.h"
#include "core/TimeBlockLabel.h"

#include <QString>

#include <optional>
#include <vector>

// The on-device label belief of a block and of each application seen in it, as sent with a
// description request. Every key is required when decoding.
struct TimeBlockSemanticContext {
    struct LabelProbability {
        TimeBlockLabel label = TimeBlockLabel::unclear;
        double probability = 0;

        friend bool operator==(const LabelProbability&, const LabelProbability&) = default;
        QJsonObject toJson() const;
        static LabelProbability fromJson(const Json::Reader& r);
    };

    struct BeliefSummary {
        std::vector<LabelProbability> probabilities;
        double unresolvedProbability = 1.0;
        double duration = 0; // seconds
        std::vector<QString> sources;
        std::vector<QString> specificities;

        friend bool operator==(const BeliefSummary&, const BeliefSummary&) = default;
        QJsonObject toJson() const;
        static BeliefSummary fromJson(const Json::Reader& r);
    };

    struct Activity {
        QString appName;
        std::optional<QString> appBundleId; // left out of the JSON when absent
        double duration = 0; // seconds
        BeliefSummary belief;

        friend bool operator==(const Activity&, const Activity&) = default;
        QJsonObject toJson() const;
        static Activity fromJson(const Json::Reader& r);
    };

    BeliefSummary blockBelief;
    std::vector<Activity> activities;

    // Nothing known: no probabilities, unresolved 1.0, duration 0, no activities.
    static const TimeBlockSemanticContext& empty();

    friend bool operator==(const TimeBlockSemanticContext&, const TimeBlockSemanticContext&) = default;
    QJsonObject toJson() const;
    static TimeBlockSemanticContext fromJson(const Json::Reader& r);
};
