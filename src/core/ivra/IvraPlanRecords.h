#pragma once

#include "core/ivra/IvraContractRecords.h"

// The plan exchange of query planning: the request with the user's environment, and the
// answer that is direct or lists evidence queries with symbolic times.

enum class IvraPlanOutcomeKind { direct, evidence };
enum class IvraSymbolicTimeKind {
    currentDay,
    relativeDay,
    calendarDate,
    monthDay,
    currentWeek,
    relativeWeek,
    surfaceSelection,
};

template <>
struct Json::EnumNames<IvraPlanOutcomeKind> {
    static constexpr std::array entries { std::pair { IvraPlanOutcomeKind::direct, "direct" },
        std::pair { IvraPlanOutcomeKind::evidence, "evidence" } };
};

template <>
struct Json::EnumNames<IvraSymbolicTimeKind> {
    using K = IvraSymbolicTimeKind;
    static constexpr std::array entries { std::pair { K::currentDay, "currentDay" },
        std::pair { K::relativeDay, "relativeDay" }, std::pair { K::calendarDate, "calendarDate" },
        std::pair { K::monthDay, "monthDay" }, std::pair { K::currentWeek, "currentWeek" },
        std::pair { K::relativeWeek, "relativeWeek" }, std::pair { K::surfaceSelection, "surfaceSelection" } };
};

struct IvraPlanSurface {
    QString kind;
    std::optional<QString> dayKey;
    std::optional<QString> weekKey;

    friend bool operator==(const IvraPlanSurface&, const IvraPlanSurface&) = default;
    QJsonObject toJson() const;
    static IvraPlanSurface fromJson(const Json::Reader& reader);
};

struct IvraPlanEnvironment {
    QString now; // ISO 8601 with fractional seconds, in `timezone`
    QString timezone;
    QString locale;
    IvraPlanSurface surface;

    friend bool operator==(const IvraPlanEnvironment&, const IvraPlanEnvironment&) = default;
    QJsonObject toJson() const;
    static IvraPlanEnvironment fromJson(const Json::Reader& reader);
};

struct IvraPlanRequest {
    QUuid requestId;
    QUuid turnId;
    std::vector<IvraEncodedHistoryMessage> history;
    QString message;
    IvraPlanEnvironment environment;

    friend bool operator==(const IvraPlanRequest&, const IvraPlanRequest&) = default;
    QJsonObject toJson() const;
    static IvraPlanRequest fromJson(const Json::Reader& reader);
};

struct IvraSymbolicTime {
    IvraSymbolicTimeKind kind = IvraSymbolicTimeKind::currentDay;
    std::optional<std::int64_t> offset;
    std::optional<std::int64_t> year;
    std::optional<std::int64_t> month;
    std::optional<std::int64_t> day;

    friend bool operator==(const IvraSymbolicTime&, const IvraSymbolicTime&) = default;
    QJsonObject toJson() const;
    static IvraSymbolicTime fromJson(const Json::Reader& reader);
};

struct IvraPlanQuery {
    QString id;
    IvraEvidenceCapability capability = IvraEvidenceCapability::timePlacement;
    std::optional<IvraSymbolicTime> time;
    std::optional<QString> entityMention;

    friend bool operator==(const IvraPlanQuery&, const IvraPlanQuery&) = default;
    QJsonObject toJson() const;
    static IvraPlanQuery fromJson(const Json::Reader& reader);
};

struct IvraPlanResponse {
    QUuid requestId;
    QUuid turnId;
    IvraPlanOutcomeKind outcome = IvraPlanOutcomeKind::direct;
    QString intent;
    std::vector<IvraPlanQuery> queries;
    std::optional<QString> answer;
    IvraResponseProvenance provenance;

    friend bool operator==(const IvraPlanResponse&, const IvraPlanResponse&) = default;
    QJsonObject toJson() const;
    static IvraPlanResponse fromJson(const Json::Reader& reader);
};
