#include "ui/drawer/ProjectSelectionPresentation.h"

#include "ui/drawer/SemanticSelectionQuery.h"

#include <algorithm>
#include <set>

ProjectSelectionPresentation ProjectSelectionPresentation::make(const std::vector<Theme>& themes,
    const std::vector<ProjectAffinityRecommendation>& recommendations, const QString& query)
{
    ProjectSelectionPresentation result;
    std::vector<QString> names;
    names.reserve(themes.size());
    for (const Theme& theme : themes)
        names.push_back(theme.name);
    result.creationName = SemanticSelectionQuery::creationName(query, names);
    result.showsUnassigned = SemanticSelectionQuery::matches(QStringLiteral("不设置 Project"), query);

    std::set<QUuid> recommendedIDs;
    for (const auto& recommendation : recommendations) {
        const auto theme = std::find_if(
            themes.begin(), themes.end(), [&](const Theme& t) { return t.id == recommendation.projectID; });
        if (theme == themes.end() || recommendedIDs.count(theme->id) > 0
            || !SemanticSelectionQuery::matches(theme->name, query))
            continue;
        recommendedIDs.insert(theme->id);
        result.recommended.push_back(*theme);
    }
    for (const Theme& theme : themes) {
        if (recommendedIDs.count(theme.id) == 0 && SemanticSelectionQuery::matches(theme.name, query))
            result.others.push_back(theme);
    }
    return result;
}
