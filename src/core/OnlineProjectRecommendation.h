#pragma once

#include "core/ProjectRecommendationConfidence.h"

#include <QString>

// A project the online description service recommended for a block.
struct OnlineProjectRecommendation {
    QString projectName;
    ProjectRecommendationConfidence confidence = ProjectRecommendationConfidence::low;

    friend bool operator==(const OnlineProjectRecommendation&, const OnlineProjectRecommendation&) = default;

    QJsonObject toJson() const;
    static OnlineProjectRecommendation fromJson(const Json::Reader& r);
};
