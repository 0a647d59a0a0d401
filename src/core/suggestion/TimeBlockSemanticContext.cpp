#include "core/suggestion/TimeBlockSemanticContext.h"

QJsonObject TimeBlockSemanticContext::LabelProbability::toJson() const
{
    return Json::Writer().set("label", label).set("probability", probability);
}

TimeBlockSemanticContext::LabelProbability TimeBlockSemanticContext::LabelProbability::fromJson(
    const Json::Reader& r)
{
    return { r.required<TimeBlockLabel>("label"), r.required<double>("probability") };
}

QJsonObject TimeBlockSemanticContext::BeliefSummary::toJson() const
{
    return Json::Writer()
        .set("probabilities", probabilities)
        .set("unresolvedProbability", unresolvedProbability)
        .set("duration", duration)
        .set("sources", sources)
        .set("specificities", specificities);
}

TimeBlockSemanticContext::BeliefSummary TimeBlockSemanticContext::BeliefSummary::fromJson(
    const Json::Reader& r)
{
    return {
        r.required<std::vector<LabelProbability>>("probabilities"),
        r.required<double>("unresolvedProbability"),
        r.required<double>("duration"),
        r.required<std::vector<QString>>("sources"),
        r.required<std::vector<QString>>("specificities"),
    };
}

QJsonObject TimeBlockSemanticContext::Activity::toJson() const
{
    return Json::Writer()
        .set("appName", appName)
        .set("appBundleId", appBundleId)
        .set("duration", duration)
        .set("belief", belief);
}

TimeBlockSemanticContext::Activity TimeBlockSemanticContext::Activity::fromJson(const Json::Reader& r)
{
    return {
        r.required<QString>("appName"),
        r.optional<QString>("appBundleId"),
        r.required<double>("duration"),
        r.required<BeliefSummary>("belief"),
    };
}

const TimeBlockSemanticContext& TimeBlockSemanticContext::empty()
{
    static const TimeBlockSemanticContext value {};
    return value;
}

QJsonObject TimeBlockSemanticContext::toJson() const
{
    return Json::Writer().set("blockBelief", blockBelief).set("activities", activities);
}

TimeBlockSemanticContext TimeBlockSemanticContext::fromJson(const Json::Reader& r)
{
    return { r.required<BeliefSummary>("blockBelief"), r.required<std::vector<Activity>>("activities") };
}
