#pragma once

#include "core/recognition/EventLabelRecognitionVocabulary.h"
#include "core/recognition/LabelProbabilities.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// One contribution to a belief. Its specificity always follows from source and evidence.
struct EventLabelRecognitionProvenance {
    EventLabelRecognitionSource source = EventLabelRecognitionSource::unresolved;
    std::optional<QString> ruleID;
    std::vector<EventLabelRecognitionEvidenceKind> matchedEvidence;
    EventLabelRecognitionSpecificity specificity = EventLabelRecognitionSpecificity::unresolved;
    std::optional<EventLabelRecognitionRuleSource> ruleSource;
    std::int64_t supportCount = 0; // at least 0
    std::optional<std::int64_t> catalogVersion;

    static EventLabelRecognitionProvenance make(EventLabelRecognitionSource source,
        std::optional<QString> ruleID, std::vector<EventLabelRecognitionEvidenceKind> matchedEvidence,
        std::optional<EventLabelRecognitionRuleSource> ruleSource, std::int64_t supportCount,
        std::optional<std::int64_t> catalogVersion);

    friend bool operator==(const EventLabelRecognitionProvenance&, const EventLabelRecognitionProvenance&)
        = default;
    QJsonObject toJson() const;
    // The stored "specificity" is not read: it is recomputed.
    static EventLabelRecognitionProvenance fromJson(const Json::Reader& r);
};

// The recognizer's belief about one event: probabilities over selectable labels plus the
// share no label explains, summing to 1.
struct EventLabelBelief {
    LabelProbabilities probabilities;
    double unresolvedProbability = 1;
    std::vector<EventLabelRecognitionProvenance> provenance;

    static EventLabelBelief make(const LabelProbabilities& probabilities, double unresolvedProbability,
        std::vector<EventLabelRecognitionProvenance> provenance);
    // Nothing known: no probabilities, unresolved 1.
    static EventLabelBelief unresolved(std::vector<EventLabelRecognitionProvenance> provenance = {});

    double probability(TimeBlockLabel label) const { return probabilityOf(probabilities, label); }

    friend bool operator==(const EventLabelBelief&, const EventLabelBelief&) = default;
    QJsonObject toJson() const;
    static EventLabelBelief fromJson(const Json::Reader& r);
};
