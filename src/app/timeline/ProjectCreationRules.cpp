#include "app/timeline/ProjectCreationRules.h"

#include "core/ProjectColorAllocation.h"
#include "core/text/LocalizedTextOrder.h"

#include <algorithm>

namespace ProjectCreationRules {

ThemeColorToken suggestedColor(const std::vector<ThemeColorToken>& catalogColors)
{
    ThemeColorToken best = ProjectColorAllocation::palette.front();
    long bestCount = -1;
    for (const ThemeColorToken color : ProjectColorAllocation::palette) {
        const long count = std::count(catalogColors.begin(), catalogColors.end(), color);
        if (bestCount < 0 || count < bestCount) {
            best = color;
            bestCount = count;
        }
    }
    return best;
}

bool sameName(const QString& existingName, const QString& requestedName)
{
    // The drawer's creation row folds the same way: a row that offers a name creates it.
    return foldedForComparison(existingName) == foldedForComparison(requestedName.trimmed());
}

std::optional<Theme> existing(const std::vector<Theme>& themes, const QString& name)
{
    for (const Theme& t : themes) {
        if (!t.isArchived && sameName(t.name, name))
            return t;
    }
    return std::nullopt;
}

} // namespace ProjectCreationRules
