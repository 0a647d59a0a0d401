#include "capture/WindowTitleResolver.h"

#include "core/planning/PlanningText.h"

namespace WindowTitleResolver {

std::optional<ResolvedWindowTitle> resolve(
    const std::optional<QString>& coreGraphicsTitle, const std::optional<QString>& accessibilityTitle)
{
    if (std::optional<QString> title = PlanningText::trimmedOrNil(coreGraphicsTitle))
        return ResolvedWindowTitle { *title, WindowTitleSource::coreGraphics };
    if (std::optional<QString> title = PlanningText::trimmedOrNil(accessibilityTitle))
        return ResolvedWindowTitle { *title, WindowTitleSource::accessibility };
    return std::nullopt;
}

} // namespace WindowTitleResolver
