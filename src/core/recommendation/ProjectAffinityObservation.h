#pragma once

#include "core/Json.h"
#include "core/recommendation/ProjectAffinitySignature.h"

#include <QDateTime>
#include <QUuid>

// Whether the user chose the project for the block or turned down its recommendation;
// stored by case name.
enum class ProjectAffinityObservationSource { manualSelection, recommendationRejection };

template <> struct Json::EnumNames<ProjectAffinityObservationSource> {
    static constexpr std::array entries {
        std::pair { ProjectAffinityObservationSource::manualSelection, "manualSelection" },
        std::pair { ProjectAffinityObservationSource::recommendationRejection, "recommendationRejection" },
    };
};

// One remembered project decision with the block's signature at that moment. Of several
// observations of one block the latest `createdAt` is the current one.
struct ProjectAffinityObservation {
    QUuid id;
    QUuid projectID;
    QUuid blockID;
    ProjectAffinityObservationSource source = ProjectAffinityObservationSource::manualSelection;
    ProjectAffinitySignature signature;
    QDateTime createdAt;

    friend bool operator==(const ProjectAffinityObservation&, const ProjectAffinityObservation&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("id", id)
            .set("projectID", projectID)
            .set("blockID", blockID)
            .set("source", source)
            .set("signature", signature)
            .set("createdAt", createdAt);
    }
    static ProjectAffinityObservation fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("id"), r.required<QUuid>("projectID"), r.required<QUuid>("blockID"),
            r.required<ProjectAffinityObservationSource>("source"),
            r.required<ProjectAffinitySignature>("signature"), r.required<QDateTime>("createdAt") };
    }
};
