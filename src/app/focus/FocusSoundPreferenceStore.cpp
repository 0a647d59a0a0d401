#include "app/focus/FocusSoundPreferenceStore.h"

#include "app/preferences/PreferenceStore.h"

std::optional<bool> FocusSoundPreferenceStore::storedIsEnabled() const
{
    if (m_userDefaults) {
        if (const auto value = m_userDefaults->boolValue(QString::fromLatin1(key)))
            return value;
    }
    return m_memory ? m_memory->isEnabled : std::nullopt;
}

void FocusSoundPreferenceStore::setEnabled(bool enabled)
{
    if (m_userDefaults)
        m_userDefaults->setValue(QString::fromLatin1(key), enabled);
    else if (m_memory)
        m_memory->isEnabled = enabled;
}
