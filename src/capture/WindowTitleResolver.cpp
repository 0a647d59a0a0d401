#include "capture/WindowTitleResolver.h"

namespace WindowTitleResolver {

std::optional<ResolvedWindowTitle> resolve(
    const std::optional<QString>& coreGraphicsTitle, const std::optional<QString>& accessibilityTitle)
{
    if (coreGraphicsTitle) {
        const QString title = coreGraphicsTitle->trimmed();
        if (!title.isEmpty())
            return ResolvedWindowTitle { title, WindowTitleSource::coreGraphics };
    }
    if (accessibilityTitle) {
        const QString title = accessibilityTitle->trimmed();
        if (!title.isEmpty())
            return ResolvedWindowTitle { title, WindowTitleSource::accessibility };
    }
    return std::nullopt;
}

} // namespace WindowTitleResolver
