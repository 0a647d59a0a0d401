#pragma once

#include <QString>

#include <memory>
#include <optional>

class PreferenceStore;

// Where "sound on for focus sessions" is remembered: a Boolean in the user's preferences,
// or, without preferences, a value shared by every copy of this store.
class FocusSoundPreferenceStore {
public:
    static constexpr const char* key = "pallamo.focus.sound-enabled";
    struct Memory {
        std::optional<bool> isEnabled;
    };

    explicit FocusSoundPreferenceStore(PreferenceStore* userDefaults, std::shared_ptr<Memory> memory = {})
        : m_userDefaults(userDefaults)
        , m_memory(std::move(memory))
    {
    }

    // The stored Boolean; a value of another type counts as none.
    std::optional<bool> storedIsEnabled() const;
    void setEnabled(bool enabled);

private:
    PreferenceStore* m_userDefaults;
    std::shared_ptr<Memory> m_memory;
};
