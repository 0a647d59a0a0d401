#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The fixed values the hook mode and the running application share.
namespace CodexAgentSettings {

inline constexpr const char* notificationPrefix = "com.rostelm.pallamo.codex-completion.";
inline constexpr const char* desktopIdentifierKey = "codex.desktopApplicationID";

// The prefix followed by the real user id in decimal.
QString notificationName();
QString notificationName(unsigned int uid);

// The agent's desktop application as far as the reminders need it.
struct DesktopApplication {
    QString id; // desktop entry id without ".desktop"
    QString name; // the entry's name in the user's language; empty when not installed
    friend bool operator==(const DesktopApplication&, const DesktopApplication&) = default;
};

// The preference when it holds a non-empty string, else the build's default, else the
// installed application that opens the thread links' scheme ("x-scheme-handler/codex" for
// "codex://threads/"); none when there is none of these. `applicationFolders` are the
// "applications" folders searched, `mimeapps` the mimeapps.list files.
std::optional<DesktopApplication> desktopApplication(const std::optional<QString>& configuredID,
    const QString& linkPrefix, const QStringList& applicationFolders, const QStringList& mimeapps);
// The same over the preference file, the build's values and the desktop's folders.
std::optional<DesktopApplication> desktopApplication();

// The desktop entry id of the agent's desktop application (desktopApplication()'s id).
std::optional<QString> desktopApplicationID();
// The configured id: the one key of the standard preference file at `preferencesFile`,
// else `buildDefault`; none when neither names one.
std::optional<QString> desktopApplicationID(const QString& preferencesFile, const QString& buildDefault);
QString buildDesktopApplicationID();
// The link prefix of the desktop application's threads (the build's value).
QString threadLinkPrefix();

} // namespace CodexAgentSettings
