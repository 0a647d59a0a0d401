#pragma once

#include "app/online/suggestions/OnlineAIConfiguration.h"
#include "core/TimeBlockSuggestion.h"
#include "core/suggestion/TimeBlockSuggestionPayload.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

inline const QString descriptionRouteVersion = QStringLiteral("time-block-descriptions-v2");

// What leaves the machine for one description: only these fields, with the user's privacy
// rules already applied and web addresses cut to their host.
struct OnlineTimeBlockDescriptionRequest {
    struct Client {
        QString locale;
        QString timezone;
        friend bool operator==(const Client&, const Client&) = default;
    };
    struct Block {
        QString blockId;
        std::int64_t durationSeconds = 1;
        QString state;
        friend bool operator==(const Block&, const Block&) = default;
    };
    struct Evidence {
        QString kind;
        QString title;
        std::optional<QString> sourceApp;
        std::optional<std::int64_t> durationSeconds;
        std::optional<QString> urlDomain;
        std::optional<std::int64_t> sampleCount;
        friend bool operator==(const Evidence&, const Evidence&) = default;
    };
    struct Probability {
        QString label;
        double probability = 0;
        friend bool operator==(const Probability&, const Probability&) = default;
    };
    struct Belief {
        std::vector<Probability> probabilities;
        double unresolvedProbability = 1;
        friend bool operator==(const Belief&, const Belief&) = default;
    };
    struct Activity {
        QString appName;
        std::int64_t durationSeconds = 0;
        Belief belief;
        friend bool operator==(const Activity&, const Activity&) = default;
    };
    struct LabelBeliefs {
        Belief block;
        std::vector<Activity> activities;
        friend bool operator==(const LabelBeliefs&, const LabelBeliefs&) = default;
    };

    QString requestId;
    QString payloadHash;
    bool forceRegenerate = false;
    bool includeFounderDiagnostics = false;
    Client client;
    Block block;
    std::vector<Evidence> evidence;
    LabelBeliefs labelBeliefs;

    friend bool operator==(const OnlineTimeBlockDescriptionRequest&, const OnlineTimeBlockDescriptionRequest&)
        = default;

    static OnlineTimeBlockDescriptionRequest make(const TimeBlockSuggestionPayload& payload,
        const QString& payloadHash, const QUuid& requestId, bool forceRegenerate,
        bool includeFounderDiagnostics, Client client);
    // The user's language and zone, from the ordered preferred languages and the zone id.
    static Client clientContext(const QStringList& preferredLanguages, const QByteArray& timeZoneId);
    static Client systemClientContext();

    static std::vector<Evidence> sanitizedEvidence(
        const std::vector<TimeBlockSuggestionPayload::EvidenceSummary>& items,
        const std::vector<TimeBlockSuggestionPayload::OutboundPrivacyRule>& rules);
    static LabelBeliefs sanitizedBeliefs(const TimeBlockSemanticContext& context,
        const std::vector<TimeBlockSuggestionPayload::OutboundPrivacyRule>& rules);
    // The lower-case host of a web address, a scheme assumed when missing; none without one.
    static std::optional<QString> sanitizedDomain(const QString& text);

    QJsonObject toJson() const;
    // Compact JSON with sorted keys; none when a number has no JSON form.
    std::optional<QByteArray> encoded() const;
};

// The service's answer. Decoding fails on a missing required key, a wrong type or a date
// that is not an internet date-time; keys beyond these are ignored.
struct OnlineTimeBlockDescriptionResponse {
    struct Provenance {
        std::optional<QString> routeVersion;
        std::optional<QString> promptVersion;
        std::optional<QString> provider;
        std::optional<QString> modelVersion;
        std::optional<QString> failureReason;
        friend bool operator==(const Provenance&, const Provenance&) = default;
    };
    struct Attempt {
        QString provider;
        QString model;
        std::int64_t latencyMs = 0;
        QString outcome;
        std::optional<QString> rawResponse;
        friend bool operator==(const Attempt&, const Attempt&) = default;
    };
    struct FounderDiagnostics {
        std::optional<std::vector<Attempt>> attempts;
        friend bool operator==(const FounderDiagnostics&, const FounderDiagnostics&) = default;
    };

    QString descriptionId;
    std::optional<QString> requestId;
    QString payloadHash;
    QDateTime createdAt;
    QDateTime expiresAt;
    QString source;
    std::optional<QString> description;
    Provenance provenance;
    std::optional<FounderDiagnostics> founderDiagnostics;

    friend bool operator==(
        const OnlineTimeBlockDescriptionResponse&, const OnlineTimeBlockDescriptionResponse&)
        = default;

    static std::optional<OnlineTimeBlockDescriptionResponse> decode(const QByteArray& body);

    // The checks in order (source, hash, route); none without a usable description.
    using Mapped = std::variant<std::optional<TimeBlockSuggestion>, OnlineTimeBlockSuggestionError>;
    Mapped suggestion(
        const TimeBlockSuggestionPayload& payload, const QString& payloadHash, const QUuid& requestId) const;
};
