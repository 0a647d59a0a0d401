#pragma once

#include "app/preferences/PreferenceStore.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

// The user's preference suites: the standard one at "<XDG config>/Pallamo/preferences.json"
// and named ones beside it as "<name>.json". Each suite is opened once and shared.
class PreferenceSuites {
public:
    // Files under `folder` ("<XDG config>/Pallamo" when absent).
    explicit PreferenceSuites(std::optional<QString> folder = std::nullopt);
    // Every suite in memory only.
    static std::shared_ptr<PreferenceSuites> inMemory();

    static QString defaultFolder();

    PreferenceStore& standard();
    // Null when the suite's file exists but cannot be read.
    PreferenceStore* suite(const QString& name);

private:
    struct InMemory { };
    explicit PreferenceSuites(InMemory);

    std::optional<QString> m_folder; // absent: in memory
    std::unique_ptr<PreferenceStore> m_standard;
    std::map<QString, std::unique_ptr<PreferenceStore>> m_suites;
};
