#pragma once

#include "core/Theme.h"
#include "core/recommendation/ProjectAffinityRecommendation.h"

#include <QString>

#include <optional>
#include <vector>

// What the single-project picker lists for a search text.
struct ProjectSelectionPresentation {
    std::optional<QString> creationName; // the create row, when offered
    bool showsUnassigned = false; // the "不设置 Project" row
    std::vector<Theme> recommended; // under "建议", in recommendation order
    std::vector<Theme> others; // under "全部 Project", in the given order

    static ProjectSelectionPresentation make(const std::vector<Theme>& themes,
        const std::vector<ProjectAffinityRecommendation>& recommendations, const QString& query);
};
