#pragma once

#include "core/FocusViewState.h"

#include <QString>

class PreferenceStore;

// The duration and sound chosen for the next focus session, kept in the user's preferences
// (by their stored names) so a restart starts from the same choice.
namespace FocusChoicePreferences {

inline const QString durationKey = QStringLiteral("pallamo.focus.selected-duration");
inline const QString soundKey = QStringLiteral("pallamo.focus.selected-sound");

// Takes the stored choices into `focus`; a missing or unknown name leaves its default.
void apply(const PreferenceStore& preferences, FocusViewState& focus);
void store(PreferenceStore& preferences, const FocusViewState& focus);

} // namespace FocusChoicePreferences
