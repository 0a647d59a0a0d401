#pragma once

#include "core/recognition/EventLabelRecognitionVocabulary.h"
#include "core/recognition/LabelProbabilities.h"

#include <QStringList>

#include <cstdint>

// What a rule's patterns are compared with. Patterns are always trimmed, lower case,
// free of empty entries and duplicates, and sorted.
struct EventLabelRecognitionRuleMatcher {
    EventLabelRecognitionRuleMatchKind kind = EventLabelRecognitionRuleMatchKind::app;
    QStringList patterns;

    static EventLabelRecognitionRuleMatcher make(
        EventLabelRecognitionRuleMatchKind kind, const QStringList& rawPatterns);

    friend bool operator==(const EventLabelRecognitionRuleMatcher&, const EventLabelRecognitionRuleMatcher&)
        = default;
    QJsonObject toJson() const;
    static EventLabelRecognitionRuleMatcher fromJson(const Json::Reader& r);
};

// Where a rule points: selectable labels only, each above 0, summing to 1; or empty.
struct EventLabelRecognitionRuleDistribution {
    LabelProbabilities probabilities;

    static EventLabelRecognitionRuleDistribution make(const LabelProbabilities& weights);
    static EventLabelRecognitionRuleDistribution single(TimeBlockLabel label)
    {
        return make({ { label, 1.0 } });
    }

    friend bool operator==(
        const EventLabelRecognitionRuleDistribution&, const EventLabelRecognitionRuleDistribution&)
        = default;
    QJsonObject toJson() const;
    static EventLabelRecognitionRuleDistribution fromJson(const Json::Reader& r);
};

// A rule: events whose app, bundle, domain or title matches the patterns point to the
// distribution with this confidence. make() clamps instead of failing.
struct EventLabelRecognitionRule {
    QString id;
    EventLabelRecognitionRuleMatcher matcher;
    EventLabelRecognitionRuleDistribution distribution;
    EventLabelRecognitionRuleSource source = EventLabelRecognitionRuleSource::systemDefault;
    double confidence = 0; // 0...1
    std::int64_t supportCount = 0; // at least 0
    std::int64_t catalogVersion = 1; // at least 1
    bool isEnabled = true;

    static EventLabelRecognitionRule make(const QString& id, EventLabelRecognitionRuleMatcher matcher,
        EventLabelRecognitionRuleDistribution distribution, EventLabelRecognitionRuleSource source,
        double confidence, std::int64_t supportCount, std::int64_t catalogVersion, bool isEnabled);

    EventLabelRecognitionSpecificity specificity() const { return specificityOf(matcher.kind); }

    friend bool operator==(const EventLabelRecognitionRule&, const EventLabelRecognitionRule&) = default;
    QJsonObject toJson() const;
    // Throws dataCorrupted at "specificity" when it does not fit the matcher's kind.
    static EventLabelRecognitionRule fromJson(const Json::Reader& r);
};

// Trims white space and line breaks at both ends (QString::trimmed does both).
QString normalizedIdentityText(const QString& text);
