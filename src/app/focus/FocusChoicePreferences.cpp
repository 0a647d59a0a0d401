#include "app/focus/FocusChoicePreferences.h"

#include "app/preferences/PreferenceStore.h"
#include "core/Json.h"

namespace FocusChoicePreferences {

void apply(const PreferenceStore& preferences, FocusViewState& focus)
{
    if (const auto name = preferences.stringValue(durationKey))
        if (const auto duration = Json::enumFromName<FocusDuration>(*name))
            focus.selectedDuration = *duration;
    if (const auto name = preferences.stringValue(soundKey))
        if (const auto sound = Json::enumFromName<SoundMode>(*name))
            focus.selectedSound = *sound;
}

void store(PreferenceStore& preferences, const FocusViewState& focus)
{
    const QString duration = Json::enumName(focus.selectedDuration);
    const QString sound = Json::enumName(focus.selectedSound);
    if (preferences.stringValue(durationKey) != duration)
        preferences.setValue(durationKey, duration);
    if (preferences.stringValue(soundKey) != sound)
        preferences.setValue(soundKey, sound);
}

} // namespace FocusChoicePreferences
