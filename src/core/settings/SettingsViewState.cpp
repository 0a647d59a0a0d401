#include "core/settings/SettingsViewState.h"

#include <QHash>

std::size_t qHash(const NotchSettings& s, std::size_t seed)
{
    return qHashMulti(seed, int(s.topStatusPresentation), int(s.menuBarDisplayStyle), s.showNotch,
        s.topBarFallback, s.hoverExpand, s.hoverEntryDelay, s.clickOpenZedeRivi, s.showFocus, s.askIdle,
        s.askLowConfidence, s.hideWhenPaused, s.compactAlwaysOnTop);
}

namespace SettingsCategories {

QString title(SettingsCategory category) { return Json::enumName(category); }

QString symbol(SettingsCategory category)
{
    switch (category) {
    case SettingsCategory::recordingPrivacy:
        return QStringLiteral("gearshape");
    case SettingsCategory::notch:
        return QStringLiteral("capsule");
    case SettingsCategory::shortcuts:
        return QStringLiteral("keyboard");
    case SettingsCategory::dataStorage:
        return QStringLiteral("externaldrive");
    }
    return {};
}

std::optional<SettingsCategory> fromTitle(const QString& title)
{
    return Json::enumFromName<SettingsCategory>(title);
}

} // namespace SettingsCategories
