#pragma once

#include "core/settings/SettingsViewState.h"

class PreferenceStore;

// The user preference keys of the settings and the settings built from them.
namespace SettingsDefaults {

inline constexpr const char* visualContextEnabledKey = "pallamo.visual-context.enabled";
inline constexpr const char* compactAlwaysOnTopKey = "pallamo.notch.compact-always-on-top";
inline constexpr const char* hoverExpandKey = "pallamo.notch.hover-expand";
inline constexpr const char* hoverEntryDelayKey = "pallamo.notch.hover-entry-delay";
inline constexpr const char* topStatusPresentationKey = "pallamo.top-status.presentation";
inline constexpr const char* menuBarStyleKey = "pallamo.top-status.menu-bar-style";

QString presentationName(TopStatusPresentation presentation);
QString menuBarStyleName(MenuBarDisplayStyle style);

// The built-in settings with the stored preferences applied; reads only.
SettingsViewState make(const PreferenceStore& userDefaults);

} // namespace SettingsDefaults
