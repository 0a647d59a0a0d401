#pragma once

#include <QString>

class PreferenceStore;

// When a right context rail starts collapsed: expanded during the first launches so the
// titles get seen, collapsed afterwards, and as the user last chose once they chose.
namespace GlobalRightContextRailPreference {

inline constexpr auto collapsedKey = "globalRightContextRailCollapsed";
inline constexpr auto manualPreferenceKey = "globalRightContextRailHasManualPreference";
inline constexpr auto launchCountKey = "globalRightContextRailDiscoveryLaunchCount";
inline constexpr auto processIDKey = "globalRightContextRailDiscoveryProcessID";

// A random identifier made once per process (not the system's process number).
const QString& currentProcessID();

// The user's stored choice when there is one; otherwise collapsed after two launches.
bool initialCollapsed(const PreferenceStore& defaults);

// Counts this process once while the user has no preference.
void registerLaunch(PreferenceStore& defaults, const QString& processID);

// A collapse or expansion by hand: remembered, and the discovery period ends.
void recordManualChoice(PreferenceStore& defaults, bool collapsed);

} // namespace GlobalRightContextRailPreference
