#include "app/store/SettingsDefaults.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/StoreRules.h"

QString SettingsDefaults::presentationName(TopStatusPresentation presentation)
{
    switch (presentation) {
    case TopStatusPresentation::notch:
        return QStringLiteral("notch");
    case TopStatusPresentation::menuBar:
        return QStringLiteral("menuBar");
    case TopStatusPresentation::hidden:
        return QStringLiteral("hidden");
    }
    return QStringLiteral("notch");
}

QString SettingsDefaults::menuBarStyleName(MenuBarDisplayStyle style)
{
    return style == MenuBarDisplayStyle::iconOnly ? QStringLiteral("iconOnly") : QStringLiteral("iconAndStatus");
}

SettingsViewState SettingsDefaults::make(const PreferenceStore& userDefaults)
{
    SettingsViewState settings;
    settings.permissions = {
        { QStringLiteral("accessibility"), PermissionKind::accessibility, QStringLiteral("窗口标题"),
            PermissionState::off, QStringLiteral("读取前台窗口的标题") },
        { QStringLiteral("screenRecording"), PermissionKind::screenRecording, QStringLiteral("视觉上下文"),
            PermissionState::off, visualContextDetail },
        { QStringLiteral("launchAtLogin"), PermissionKind::launchAtLogin, QStringLiteral("登录时启动"),
            PermissionState::off, QString() },
    };
    settings.visualContext.enabled = userDefaults.boolValue(QString::fromLatin1(visualContextEnabledKey)).value_or(false);
    auto& notch = settings.notch;
    const auto presentation = userDefaults.stringValue(QString::fromLatin1(topStatusPresentationKey));
    if (presentation == QLatin1String("menuBar"))
        notch.topStatusPresentation = TopStatusPresentation::menuBar;
    else if (presentation == QLatin1String("hidden"))
        notch.topStatusPresentation = TopStatusPresentation::hidden;
    else
        notch.topStatusPresentation = TopStatusPresentation::notch;
    notch.showNotch = notch.topStatusPresentation == TopStatusPresentation::notch;
    notch.menuBarDisplayStyle = userDefaults.stringValue(QString::fromLatin1(menuBarStyleKey)) == QLatin1String("iconOnly")
        ? MenuBarDisplayStyle::iconOnly
        : MenuBarDisplayStyle::iconAndStatus;
    notch.compactAlwaysOnTop = userDefaults.boolValue(QString::fromLatin1(compactAlwaysOnTopKey)).value_or(false);
    notch.hoverExpand = userDefaults.boolValue(QString::fromLatin1(hoverExpandKey)).value_or(true);
    const auto delay = userDefaults.doubleValue(QString::fromLatin1(hoverEntryDelayKey));
    notch.hoverEntryDelay = delay ? StoreRules::clampedHoverEntryDelay(*delay) : 0.15;
    return settings;
}
