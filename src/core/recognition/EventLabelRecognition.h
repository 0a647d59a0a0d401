#pragma once

#include "core/ConfidenceLevel.h"
#include "core/Theme.h"
#include "core/recognition/EventLabelBelief.h"

#include <optional>
#include <vector>

// What happened to one rule that matched an event.
struct EventLabelRecognitionRuleDiagnostic {
    QString ruleID;
    EventLabelRecognitionRuleDecision decision = EventLabelRecognitionRuleDecision::contributed;
    std::optional<EventLabelRecognitionRuleSuppressionReason> reason;
    std::vector<EventLabelRecognitionEvidenceKind> matchedEvidence;
    EventLabelRecognitionSpecificity specificity = EventLabelRecognitionSpecificity::unresolved;
    EventLabelRecognitionRuleSource source = EventLabelRecognitionRuleSource::systemDefault;
    std::int64_t supportCount = 0;
    std::int64_t catalogVersion = 1;

    friend bool operator==(
        const EventLabelRecognitionRuleDiagnostic&, const EventLabelRecognitionRuleDiagnostic&)
        = default;
    QJsonObject toJson() const;
    static EventLabelRecognitionRuleDiagnostic fromJson(const Json::Reader& r);
};

// One label per event, for the consumers that need a single answer.
struct EventLabelRecognitionCompatibility {
    Theme theme;
    QString title;
    TimeBlockLabel label = TimeBlockLabel::unclear;
    ConfidenceLevel confidence = ConfidenceLevel::low;
    bool isIdle = false;

    friend bool operator==(
        const EventLabelRecognitionCompatibility&, const EventLabelRecognitionCompatibility&)
        = default;
};

// The recognizer's full answer for one event.
struct EventLabelRecognition {
    EventLabelBelief belief;
    EventLabelRecognitionCompatibility compatibility;
    std::optional<EventLabelSystemFact> systemFact;
    std::vector<EventLabelRecognitionRuleDiagnostic> diagnostics;

    friend bool operator==(const EventLabelRecognition&, const EventLabelRecognition&) = default;
};
