#include "app/inspector/ProjectRecommendationRecords.h"

QJsonObject ProjectRecommendationDecision::toJson() const
{
    return Json::Writer().set("proposedThemeName", proposedThemeName).set("recommendations", recommendations);
}

ProjectRecommendationDecision ProjectRecommendationDecision::fromJson(const Json::Reader& r)
{
    return { r.optional<QString>("proposedThemeName"),
        r.required<std::vector<ProjectAffinityRecommendation>>("recommendations") };
}

ProjectRecommendationTrace ProjectRecommendationTrace::recordingConfirmation(
    const std::optional<QUuid>& projectID, bool wasExplicit, bool isCommitted, const QDateTime& at) const
{
    ProjectRecommendationTrace copy = *this;
    if (!isCommitted)
        copy.action = Action::saveFailed;
    else if (wasExplicit)
        copy.action = projectID ? Action::explicitSelection : Action::explicitClear;
    else
        copy.action = Action::untouchedConfirmation;
    copy.finalProjectID = projectID;
    copy.actionAt = at;
    copy.committed = isCommitted;
    if (isCommitted && wasExplicit && evaluationPresentedProjectID && evaluationPresentedAt
        && *evaluationPresentedAt <= at) {
        copy.evaluationLabelProjectID = projectID;
        copy.evaluationLabeledAt = at;
    }
    return copy;
}

QJsonObject ProjectRecommendationTrace::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("blockID", blockID)
        .set("action", action)
        .set("finalProjectID", finalProjectID)
        .set("actionAt", actionAt)
        .set("evaluationPresentedAt", evaluationPresentedAt)
        .set("committed", committed)
        .set("evaluationPresentedProjectID", evaluationPresentedProjectID)
        .set("evaluationLabelProjectID", evaluationLabelProjectID)
        .set("evaluationLabeledAt", evaluationLabeledAt);
}

ProjectRecommendationTrace ProjectRecommendationTrace::fromJson(const Json::Reader& r)
{
    ProjectRecommendationTrace trace;
    trace.id = r.required<QUuid>("id");
    trace.blockID = r.required<QUuid>("blockID");
    trace.action = r.required<Action>("action");
    trace.finalProjectID = r.optional<QUuid>("finalProjectID");
    trace.actionAt = r.optional<QDateTime>("actionAt");
    trace.evaluationPresentedAt = r.optional<QDateTime>("evaluationPresentedAt");
    trace.committed = r.required<bool>("committed");
    trace.evaluationPresentedProjectID = r.optional<QUuid>("evaluationPresentedProjectID");
    trace.evaluationLabelProjectID = r.optional<QUuid>("evaluationLabelProjectID");
    trace.evaluationLabeledAt = r.optional<QDateTime>("evaluationLabeledAt");
    return trace;
}

QJsonObject ProjectRecommendationObservation::toJson() const
{
    return Json::Writer().set("decision", decision).set("trace", trace);
}

ProjectRecommendationObservation ProjectRecommendationObservation::fromJson(const Json::Reader& r)
{
    return { r.required<ProjectRecommendationDecision>("decision"), r.required<ProjectRecommendationTrace>("trace") };
}
