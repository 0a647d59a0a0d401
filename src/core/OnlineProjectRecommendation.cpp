#include "core/OnlineProjectRecommendation.h"

QJsonObject OnlineProjectRecommendation::toJson() const
{
    return Json::Writer().set("projectName", projectName).set("confidence", confidence);
}

OnlineProjectRecommendation OnlineProjectRecommendation::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("projectName"), r.required<ProjectRecommendationConfidence>("confidence") };
}
