#include "app/today/ProjectColorPresentation.h"

#include <QSet>

namespace ProjectColorPresentation {

namespace {

std::vector<Theme> uniqueThemes(const std::vector<Theme>& themes)
{
    std::vector<Theme> unique;
    QSet<QUuid> seen;
    for (const Theme& theme : themes) {
        if (seen.contains(theme.id))
            continue;
        seen.insert(theme.id);
        unique.push_back(theme);
    }
    return unique;
}

} // namespace

ResolvedTokens resolvedTokens(const std::vector<Theme>& themes)
{
    ResolvedTokens resolved;
    for (const Theme& theme : uniqueThemes(themes))
        resolved.insert(theme.id, theme.colorToken);
    return resolved;
}

ResolvedTokens resolvedTokens(const std::vector<Direction>& directions)
{
    std::vector<Theme> themes;
    themes.reserve(directions.size());
    for (const Direction& direction : directions)
        themes.push_back(Theme { direction.id, direction.name, direction.colorToken, false });
    return resolvedTokens(themes);
}

ThemeColorToken token(const std::optional<Theme>& theme, const ResolvedTokens& resolved)
{
    if (!theme)
        return ThemeColorToken::unconfirmed;
    const auto found = resolved.constFind(theme->id);
    return found != resolved.constEnd() ? *found : theme->colorToken;
}

ThemeColorToken token(const std::optional<Direction>& direction, const ResolvedTokens& resolved)
{
    if (!direction)
        return ThemeColorToken::unconfirmed;
    const auto found = resolved.constFind(direction->id);
    return found != resolved.constEnd() ? *found : direction->colorToken;
}

} // namespace ProjectColorPresentation
