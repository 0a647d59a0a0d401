#include "app/timeline/ProjectCreationRules.h"

#include "core/ProjectColorAllocation.h"

#include <algorithm>

namespace ProjectCreationRules {

namespace {

QString folded(const QString& text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            result.append(c);
    }
    return result.toCaseFolded();
}

} // namespace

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

bool sameName(const QString& a, const QString& b) { return folded(a) == folded(b); }

std::optional<Theme> existing(const std::vector<Theme>& themes, const QString& name)
{
    for (const Theme& t : themes) {
        if (!t.isArchived && sameName(t.name, name))
            return t;
    }
    return std::nullopt;
}

} // namespace ProjectCreationRules
