#pragma once

#include "core/settings/SettingsViewState.h"

#include <QString>

class PreferenceStore;

// The user preference keys of the settings and the settings built from them.
namespace SettingsDefaults {

inline constexpr const char* visualContextEnabledKey = "pallamo.visual-context.enabled";
inline constexpr const char* compactAlwaysOnTopKey = "pallamo.notch.compact-always-on-top";
inline constexpr const char* hoverExpandKey = "pallamo.notch.hover-expand";
inline constexpr const char* hoverEntryDelayKey = "pallamo.notch.hover-entry-delay";
inline constexpr const char* topStatusPresentationKey = "pallamo.top-status.presentation";
inline constexpr const char* menuBarStyleKey = "pallamo.top-status.menu-bar-style";

// What the visual context row says, where window images can be read and where not.
inline const QString visualContextDetail = QStringLiteral("在本机识别前台窗口的截图，需要你的同意");
inline const QString visualContextUnavailableDetail
    = QStringLiteral("Wayland 会话不向其他应用提供窗口画面，视觉上下文只能在 X11 会话中使用");

QString presentationName(TopStatusPresentation presentation);
QString menuBarStyleName(MenuBarDisplayStyle style);

// The built-in settings with the stored preferences applied; reads only.
SettingsViewState make(const PreferenceStore& userDefaults);

} // namespace SettingsDefaults
