#pragma once

#include "core/IdentifierSource.h"
#include "core/settings/SettingsPermissions.h"
#include "core/settings/SettingsViewState.h"

#include <QString>

#include <optional>

class PreferenceStore;

// The user preference keys of the settings and the record built from them at start.
namespace SettingsDefaults {

inline constexpr const char* visualContextEnabledKey = "pallamo.visual-context.enabled";
inline constexpr const char* windowTitleCluesKey = "pallamo.ai.window-title-clues.allowed";
inline constexpr const char* compactAlwaysOnTopKey = "pallamo.notch.compact-always-on-top";
inline constexpr const char* hoverExpandKey = "pallamo.notch.hover-expand";
inline constexpr const char* hoverEntryDelayKey = "pallamo.notch.hover-entry-delay";
inline constexpr const char* topStatusPresentationKey = "pallamo.top-status.presentation";
inline constexpr const char* menuBarStyleKey = "pallamo.top-status.menu-bar-style";

QString presentationName(TopStatusPresentation presentation);
QString menuBarStyleName(MenuBarDisplayStyle style);

// Where the data lives, for the record's texts: the database file and the home folder
// that is written "~". No file: the place is unknown.
struct DataPlace {
    std::optional<QString> databasePath;
    QString homePath;
};

// A path with the home folder written "~".
QString homeRelative(const QString& path, const QString& homePath);

// The window-title clue consent: the stored flag; true when missing or not a flag.
bool windowTitleCluesAllowed(const PreferenceStore& standard);
// The top panel's hover preferences: the stored flag, else true; the stored number kept
// within 0.1 to 1.0, else 0.15.
bool hoverExpand(const PreferenceStore& userDefaults);
double hoverEntryDelay(const PreferenceStore& userDefaults);

// The record at start: fixed tables with fresh identifiers, the permission rows of this
// session, five top-status values from `userDefaults` and the two consents from
// `standard`. Reads only; cannot fail.
SettingsViewState make(const PreferenceStore& userDefaults, const PreferenceStore& standard,
    const SettingsPermissions::Probe& probe, const DataPlace& place, const IdentifierSource& makeIdentifier);

} // namespace SettingsDefaults
