#pragma once

#include "core/Json.h"
#include "core/ivra/IvraContextRecords.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <vector>

// The turn contract with the companion service: the request of one turn and its answer,
// their local companions, and the one error of the pipeline.

enum class IvraEvidenceCapability { timePlacement, todos, project, dailyReview, weeklyAllocation, recentSources };
enum class IvraResolvedScopeKind { day, week, project, projectWeek, sources };
enum class IvraResponseSegmentKind { fact, relation, interpretation, question };

template <>
struct Json::EnumNames<IvraEvidenceCapability> {
    using C = IvraEvidenceCapability;
    static constexpr std::array entries { std::pair { C::timePlacement, "timePlacement" },
        std::pair { C::todos, "todos" }, std::pair { C::project, "project" },
        std::pair { C::dailyReview, "dailyReview" }, std::pair { C::weeklyAllocation, "weeklyAllocation" },
        std::pair { C::recentSources, "recentSources" } };
};

template <>
struct Json::EnumNames<IvraResolvedScopeKind> {
    using K = IvraResolvedScopeKind;
    static constexpr std::array entries { std::pair { K::day, "day" }, std::pair { K::week, "week" },
        std::pair { K::project, "project" }, std::pair { K::projectWeek, "projectWeek" },
        std::pair { K::sources, "sources" } };
};

template <>
struct Json::EnumNames<IvraResponseSegmentKind> {
    using K = IvraResponseSegmentKind;
    static constexpr std::array entries { std::pair { K::fact, "fact" }, std::pair { K::relation, "relation" },
        std::pair { K::interpretation, "interpretation" }, std::pair { K::question, "question" } };
};

namespace IvraWire {
// A JSON number whose value is an integer in the signed 64-bit range; anything else throws.
std::int64_t integer(const QJsonValue& value, const QString& path);
std::optional<std::int64_t> optionalInteger(const Json::Reader& reader, const QString& key);
} // namespace IvraWire

struct IvraContractConversation {
    QString kind;
    std::optional<QString> anchor;

    friend bool operator==(const IvraContractConversation&, const IvraContractConversation&) = default;
    QJsonObject toJson() const;
    static IvraContractConversation fromJson(const Json::Reader& reader);
};

struct IvraContractClientMetadata {
    QString appVersion;
    QString locale;
    QString timezone;

    friend bool operator==(const IvraContractClientMetadata&, const IvraContractClientMetadata&) = default;
    QJsonObject toJson() const;
    static IvraContractClientMetadata fromJson(const Json::Reader& reader);
};

struct IvraEncodedHistoryMessage {
    QString role; // "user" or "assistant"
    QString text;

    friend bool operator==(const IvraEncodedHistoryMessage&, const IvraEncodedHistoryMessage&) = default;
    QJsonObject toJson() const;
    static IvraEncodedHistoryMessage fromJson(const Json::Reader& reader);
};

struct IvraResolvedQueryContract {
    QString id;
    IvraEvidenceCapability capability = IvraEvidenceCapability::timePlacement;
    IvraResolvedScopeKind scopeKind = IvraResolvedScopeKind::day;
    QString scopeKey;
    QString result; // "found" or "empty"

    friend bool operator==(const IvraResolvedQueryContract&, const IvraResolvedQueryContract&) = default;
    QJsonObject toJson() const;
    static IvraResolvedQueryContract fromJson(const Json::Reader& reader);
};

struct IvraResolvedPlanContract {
    QString version; // "ivra-query-plan-v1"
    QString intent;
    std::vector<IvraResolvedQueryContract> queries;

    friend bool operator==(const IvraResolvedPlanContract&, const IvraResolvedPlanContract&) = default;
    QJsonObject toJson() const;
    static IvraResolvedPlanContract fromJson(const Json::Reader& reader);
};

struct IvraContractRequest {
    QUuid requestId;
    QUuid turnId;
    IvraContractConversation conversation;
    IvraContractClientMetadata client;
    std::vector<IvraEncodedHistoryMessage> history;
    QString message;
    IvraContextSnapshot context;
    std::optional<IvraResolvedPlanContract> queryPlan;

    friend bool operator==(const IvraContractRequest&, const IvraContractRequest&) = default;
    QJsonObject toJson() const;
    static IvraContractRequest fromJson(const Json::Reader& reader);
};

struct IvraResponseSegment {
    IvraResponseSegmentKind kind = IvraResponseSegmentKind::fact;
    QString text;
    std::vector<QString> sourceIds;

    friend bool operator==(const IvraResponseSegment&, const IvraResponseSegment&) = default;
    QJsonObject toJson() const;
    static IvraResponseSegment fromJson(const Json::Reader& reader);
};

struct IvraResponseNavigation {
    QString label;
    std::vector<QString> sourceIds;

    friend bool operator==(const IvraResponseNavigation&, const IvraResponseNavigation&) = default;
    QJsonObject toJson() const;
    static IvraResponseNavigation fromJson(const Json::Reader& reader);
};

struct IvraResponseProvenance {
    QString routeVersion;
    QString modelVersion;
    std::optional<QString> fallbackReason;
    std::optional<std::int64_t> promptTokens;
    std::optional<std::int64_t> outputTokens;

    friend bool operator==(const IvraResponseProvenance&, const IvraResponseProvenance&) = default;
    QJsonObject toJson() const;
    static IvraResponseProvenance fromJson(const Json::Reader& reader);
};

struct IvraContractResponse {
    QUuid requestId;
    QUuid turnId;
    QString source; // only "onlineAI" is accepted
    std::vector<IvraResponseSegment> segments;
    std::vector<IvraResponseNavigation> navigation;
    IvraResponseProvenance provenance;

    friend bool operator==(const IvraContractResponse&, const IvraContractResponse&) = default;
    QJsonObject toJson() const;
    static IvraContractResponse fromJson(const Json::Reader& reader);
};

// --- local companions ----------------------------------------------------------------

// Wire source id to the local record it stands for.
struct IvraRequestSourceMap {
    std::map<QString, IvraLocalSourceReference> referencesByID;
    friend bool operator==(const IvraRequestSourceMap&, const IvraRequestSourceMap&) = default;
};

// What a navigation offer may open: the cases of a local source reference.
struct IvraReadOnlyNavigationTarget {
    IvraLocalSourceReference reference;
    friend bool operator==(const IvraReadOnlyNavigationTarget&, const IvraReadOnlyNavigationTarget&) = default;
};

struct IvraResolvedNavigation {
    QString label;
    std::vector<IvraReadOnlyNavigationTarget> targets;
    friend bool operator==(const IvraResolvedNavigation&, const IvraResolvedNavigation&) = default;
};

enum class IvraContractError {
    unsupportedLens,
    missingProjection,
    invalidProjection,
    invalidHistory,
    identityMismatch,
    invalidProvenance,
    invalidSegments,
    unknownSource,
    missingCitation,
    unsupportedCertainty,
    policyViolation,
    invalidNavigation,
    invalidPlan,
    invalidDate,
    unresolvedReference,
};

// The pipeline's error as thrown; carries no text.
struct IvraContractFailure : std::exception {
    explicit IvraContractFailure(IvraContractError error)
        : error(error)
    {
    }
    const char* what() const noexcept override { return "Ivra contract failure"; }
    IvraContractError error;
};
