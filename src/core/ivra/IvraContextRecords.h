#pragma once

#include "core/Json.h"
#include "core/ivra/IvraLens.h"
#include "core/ivra/IvraSurfaceAnchor.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <cstddef>
#include <optional>
#include <vector>

// The local context of one turn, in two forms: the canonical form points at local records
// and never leaves the device; the wire form names them by short source ids.

// Which local record an item rests on. The position of each case enters the hash.
struct IvraLocalSourceReference {
    enum class Case { timeBlock, todo, project, dailyReview, weeklyFeedback, surface };

    Case referenceCase = Case::timeBlock;
    QUuid id; // timeBlock, todo, project
    QString key; // dailyReview (day key), weeklyFeedback (week key)
    IvraSurfaceAnchor anchor = IvraSurfaceAnchor::zedeRivi; // surface

    static IvraLocalSourceReference timeBlock(const QUuid& id) { return { Case::timeBlock, id, {}, {} }; }
    static IvraLocalSourceReference todo(const QUuid& id) { return { Case::todo, id, {}, {} }; }
    static IvraLocalSourceReference project(const QUuid& id) { return { Case::project, id, {}, {} }; }
    static IvraLocalSourceReference dailyReview(const QString& dayKey) { return { Case::dailyReview, {}, dayKey, {} }; }
    static IvraLocalSourceReference weeklyFeedback(const QString& weekKey)
    {
        return { Case::weeklyFeedback, {}, weekKey, {} };
    }
    static IvraLocalSourceReference surface(IvraSurfaceAnchor anchor) { return { Case::surface, {}, {}, anchor }; }

    // Same case and equal payload; the fields a case does not use do not count.
    friend bool operator==(const IvraLocalSourceReference& a, const IvraLocalSourceReference& b);
};

struct IvraLocalSourceReferenceHash {
    std::size_t operator()(const IvraLocalSourceReference& reference) const;
};

enum class IvraContextSourceKind { timeBlock, todo, project, dailyReview, weeklyFeedback, surface };
enum class IvraContextSourceState { settled, unresolved, recording };
enum class IvraContextFieldKey {
    start,
    end,
    durationSeconds,
    description,
    project,
    label,
    confirmation,
    userNote,
    name,
    lifecycle,
    weeklyGoal,
    timeReference,
    actualDurationSeconds,
    title,
    note,
    placement,
    state,
    judgment,
    allocationDurationSeconds,
    unassignedDurationSeconds,
    dayKey,
    weekKey,
    surface,
};

template <>
struct Json::EnumNames<IvraContextSourceKind> {
    static constexpr std::array entries { std::pair { IvraContextSourceKind::timeBlock, "timeBlock" },
        std::pair { IvraContextSourceKind::todo, "todo" }, std::pair { IvraContextSourceKind::project, "project" },
        std::pair { IvraContextSourceKind::dailyReview, "dailyReview" },
        std::pair { IvraContextSourceKind::weeklyFeedback, "weeklyFeedback" },
        std::pair { IvraContextSourceKind::surface, "surface" } };
};

template <>
struct Json::EnumNames<IvraContextSourceState> {
    static constexpr std::array entries { std::pair { IvraContextSourceState::settled, "settled" },
        std::pair { IvraContextSourceState::unresolved, "unresolved" },
        std::pair { IvraContextSourceState::recording, "recording" } };
};

template <>
struct Json::EnumNames<IvraContextFieldKey> {
    using K = IvraContextFieldKey;
    static constexpr std::array entries { std::pair { K::start, "start" }, std::pair { K::end, "end" },
        std::pair { K::durationSeconds, "durationSeconds" }, std::pair { K::description, "description" },
        std::pair { K::project, "project" }, std::pair { K::label, "label" },
        std::pair { K::confirmation, "confirmation" }, std::pair { K::userNote, "userNote" },
        std::pair { K::name, "name" }, std::pair { K::lifecycle, "lifecycle" },
        std::pair { K::weeklyGoal, "weeklyGoal" }, std::pair { K::timeReference, "timeReference" },
        std::pair { K::actualDurationSeconds, "actualDurationSeconds" }, std::pair { K::title, "title" },
        std::pair { K::note, "note" }, std::pair { K::placement, "placement" }, std::pair { K::state, "state" },
        std::pair { K::judgment, "judgment" }, std::pair { K::allocationDurationSeconds, "allocationDurationSeconds" },
        std::pair { K::unassignedDurationSeconds, "unassignedDurationSeconds" }, std::pair { K::dayKey, "dayKey" },
        std::pair { K::weekKey, "weekKey" }, std::pair { K::surface, "surface" } };
};

// The source kind that goes with a reference's case.
IvraContextSourceKind sourceKindOf(const IvraLocalSourceReference& reference);

struct IvraContextField {
    IvraContextFieldKey key = IvraContextFieldKey::title;
    QString value;
    bool isUserAuthored = false;

    friend bool operator==(const IvraContextField&, const IvraContextField&) = default;
    QJsonObject toJson() const;
    static IvraContextField fromJson(const Json::Reader& reader);
};

// --- canonical form ----------------------------------------------------------------

struct IvraCanonicalContextSource {
    IvraLocalSourceReference reference;
    IvraContextSourceKind kind = IvraContextSourceKind::timeBlock; // names the reference's case
    IvraContextSourceState state = IvraContextSourceState::settled;
    std::vector<IvraContextField> fields;

    friend bool operator==(const IvraCanonicalContextSource&, const IvraCanonicalContextSource&) = default;
};

struct IvraCanonicalContextFact {
    QString text;
    std::vector<IvraLocalSourceReference> references;
    friend bool operator==(const IvraCanonicalContextFact&, const IvraCanonicalContextFact&) = default;
};

struct IvraCanonicalUserText {
    QString text;
    std::vector<IvraLocalSourceReference> references;
    friend bool operator==(const IvraCanonicalUserText&, const IvraCanonicalUserText&) = default;
};

struct IvraCanonicalUncertainty {
    QString text;
    std::vector<IvraLocalSourceReference> references;
    friend bool operator==(const IvraCanonicalUncertainty&, const IvraCanonicalUncertainty&) = default;
};

struct IvraCanonicalContextProjection {
    IvraLens resolvedLens;
    std::vector<IvraCanonicalContextSource> sources;
    std::vector<IvraCanonicalContextFact> facts;
    std::vector<IvraCanonicalUserText> userTexts;
    std::vector<IvraCanonicalUncertainty> uncertainty;

    friend bool operator==(const IvraCanonicalContextProjection&, const IvraCanonicalContextProjection&) = default;
};

// --- wire form ---------------------------------------------------------------------

struct IvraContextSource {
    QString id; // "b1", "t2", ...
    IvraContextSourceKind kind = IvraContextSourceKind::timeBlock;
    IvraContextSourceState state = IvraContextSourceState::settled;
    std::vector<IvraContextField> fields;

    friend bool operator==(const IvraContextSource&, const IvraContextSource&) = default;
    QJsonObject toJson() const;
    static IvraContextSource fromJson(const Json::Reader& reader);
};

struct IvraContextFact {
    QString text;
    std::vector<QString> sourceIds;

    friend bool operator==(const IvraContextFact&, const IvraContextFact&) = default;
    QJsonObject toJson() const;
    static IvraContextFact fromJson(const Json::Reader& reader);
};

struct IvraContextUserText {
    QString id; // "u1", ...
    QString text;
    std::vector<QString> sourceIds;

    friend bool operator==(const IvraContextUserText&, const IvraContextUserText&) = default;
    QJsonObject toJson() const;
    static IvraContextUserText fromJson(const Json::Reader& reader);
};

struct IvraContextUncertainty {
    QString text;
    std::vector<QString> sourceIds;

    friend bool operator==(const IvraContextUncertainty&, const IvraContextUncertainty&) = default;
    QJsonObject toJson() const;
    static IvraContextUncertainty fromJson(const Json::Reader& reader);
};

struct IvraContextSnapshot {
    QString lensKind; // the resolved lens's kind, or "queryPlan"
    std::optional<QString> anchor;
    QString revision;
    std::vector<IvraContextSource> sources;
    std::vector<IvraContextFact> facts;
    std::vector<IvraContextUserText> userTexts;
    std::vector<IvraContextUncertainty> uncertainty;

    friend bool operator==(const IvraContextSnapshot&, const IvraContextSnapshot&) = default;
    QJsonObject toJson() const;
    static IvraContextSnapshot fromJson(const Json::Reader& reader);
};
