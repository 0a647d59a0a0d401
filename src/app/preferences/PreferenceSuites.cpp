#include "app/preferences/PreferenceSuites.h"

#include <QDir>
#include <QStandardPaths>

PreferenceSuites::PreferenceSuites(std::optional<QString> folder)
    : m_folder(folder ? std::move(folder) : std::optional<QString>(defaultFolder()))
{
}

PreferenceSuites::PreferenceSuites(InMemory) { }

std::shared_ptr<PreferenceSuites> PreferenceSuites::inMemory()
{
    return std::shared_ptr<PreferenceSuites>(new PreferenceSuites(InMemory {}));
}

QString PreferenceSuites::defaultFolder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Pallamo");
}

PreferenceStore& PreferenceSuites::standard()
{
    if (!m_standard) {
        m_standard = m_folder ? std::make_unique<PreferenceStore>(*m_folder + QStringLiteral("/preferences.json"))
                              : std::make_unique<PreferenceStore>();
    }
    return *m_standard;
}

PreferenceStore* PreferenceSuites::suite(const QString& name)
{
    // A name that could leave the folder is no suite.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.startsWith(QLatin1Char('.')))
        return nullptr;
    auto& slot = m_suites[name];
    if (!slot) {
        slot = m_folder ? std::make_unique<PreferenceStore>(*m_folder + QLatin1Char('/') + name + QStringLiteral(".json"))
                        : std::make_unique<PreferenceStore>();
    }
    return slot->isOpen() ? slot.get() : nullptr;
}
