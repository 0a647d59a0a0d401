#pragma once

#include "core/Json.h"
#include "core/TimeBlockLabel.h"
#include "core/recommendation/CapturedActivityOverlap.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

// A summary of what a block contained, kept with each remembered project choice. Equal
// only when every field is equal, lists in order: two signatures whose subjects differ
// only in order are different signatures.
struct ProjectAffinitySignature {
    struct WeightedToken {
        QString value;
        double weight = 0;

        friend bool operator==(const WeightedToken&, const WeightedToken&) = default;
        QJsonObject toJson() const;
        static WeightedToken fromJson(const Json::Reader& r);
    };

    struct LabelProbability {
        TimeBlockLabel label = TimeBlockLabel::unclear;
        double probability = 0;

        friend bool operator==(const LabelProbability&, const LabelProbability&) = default;
        QJsonObject toJson() const;
        static LabelProbability fromJson(const Json::Reader& r);
    };

    // The current evidence rules; only signatures of this version are compared.
    static constexpr std::int64_t currentEvidenceVersion = 2;

    std::vector<WeightedToken> apps; // always written empty; the stored form requires the key
    std::vector<WeightedToken> titleSubjects; // fractions of the observed time, heaviest first
    std::vector<LabelProbability> labelProbabilities; // always written empty, as `apps`
    std::optional<std::int64_t> evidenceVersion;
    std::optional<double> observedDuration; // seconds
    std::optional<double> blockDuration; // seconds

    friend bool operator==(const ProjectAffinitySignature&, const ProjectAffinitySignature&) = default;

    // The signature of a block from its clipped overlaps: title subjects weighted by their
    // share of the active, observed time. Never throws.
    static ProjectAffinitySignature make(
        const std::vector<CapturedActivityOverlap>& overlaps, double blockDuration);
    // Case- and diacritic-folded; runs of anything but letters, marks, numbers and ideographs
    // become single spaces.
    static QString normalizedToken(const QString& text);
    // The distinct subject tokens of a title, without generic, date or application-name pieces.
    static std::vector<QString> normalizedTitleSubjects(const QString& title, const QString& appName);
    static bool looksLikeDate(const QString& token);
    static bool looksLikeAppSuffix(const QString& token, const QString& normalizedApp);

    QJsonObject toJson() const;
    // The three lists are required; the optional fields read as absent when missing or null.
    static ProjectAffinitySignature fromJson(const Json::Reader& r);
};

size_t qHash(const ProjectAffinitySignature::WeightedToken& token, size_t seed = 0);
size_t qHash(const ProjectAffinitySignature::LabelProbability& entry, size_t seed = 0);
size_t qHash(const ProjectAffinitySignature& signature, size_t seed = 0);
