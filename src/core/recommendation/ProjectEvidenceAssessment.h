#pragma once

#include "core/Json.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// The diagnostics of one project's candidacy for a block. The first seven fields are
// always there; the rest only when the semantic learner made the assessment. Values are
// kept as given, never clamped.
struct ProjectEvidenceAssessment {
    QUuid projectID;
    double support = 0; // share of the block's evidence that speaks for the project
    double unknown = 0; // share that speaks for no project
    double competing = 0; // share that speaks for other projects
    double completeness = 0; // observed time over block length, at most 1
    double score = 0; // recommendations are made from it
    QString reason;
    std::optional<QString> metricSemantics;
    std::optional<double> representedSourceCoverage;
    std::optional<QUuid> nearestPositiveCaseID;
    std::optional<QUuid> nearestRejectionCaseID;
    std::optional<QDateTime> positiveCaseUpdatedAt;
    std::optional<QDateTime> rejectionCaseUpdatedAt;
    std::optional<double> rejectionAffinity;
    std::optional<double> voteShare;

    friend bool operator==(const ProjectEvidenceAssessment&, const ProjectEvidenceAssessment&) = default;

    QJsonObject toJson() const
    {
        return Json::Writer()
            .set("projectID", projectID)
            .set("support", support)
            .set("unknown", unknown)
            .set("competing", competing)
            .set("completeness", completeness)
            .set("score", score)
            .set("reason", reason)
            .set("metricSemantics", metricSemantics)
            .set("representedSourceCoverage", representedSourceCoverage)
            .set("nearestPositiveCaseID", nearestPositiveCaseID)
            .set("nearestRejectionCaseID", nearestRejectionCaseID)
            .set("positiveCaseUpdatedAt", positiveCaseUpdatedAt)
            .set("rejectionCaseUpdatedAt", rejectionCaseUpdatedAt)
            .set("rejectionAffinity", rejectionAffinity)
            .set("voteShare", voteShare);
    }
    static ProjectEvidenceAssessment fromJson(const Json::Reader& r)
    {
        return { r.required<QUuid>("projectID"), r.required<double>("support"), r.required<double>("unknown"),
            r.required<double>("competing"), r.required<double>("completeness"), r.required<double>("score"),
            r.required<QString>("reason"), r.optional<QString>("metricSemantics"),
            r.optional<double>("representedSourceCoverage"), r.optional<QUuid>("nearestPositiveCaseID"),
            r.optional<QUuid>("nearestRejectionCaseID"), r.optional<QDateTime>("positiveCaseUpdatedAt"),
            r.optional<QDateTime>("rejectionCaseUpdatedAt"), r.optional<double>("rejectionAffinity"),
            r.optional<double>("voteShare") };
    }
};
