#pragma once

#include <QString>

#include <optional>

// The fixed values the hook mode and the running application share.
namespace CodexAgentSettings {

inline constexpr const char* notificationPrefix = "com.rostelm.pallamo.codex-completion.";
inline constexpr const char* desktopIdentifierKey = "codex.desktopApplicationID";

// The prefix followed by the real user id in decimal.
QString notificationName();
QString notificationName(unsigned int uid);

// The desktop entry id of the agent's desktop application: the preference when it holds
// a non-empty string, else the build's default; none when neither is set.
std::optional<QString> desktopApplicationID();
// Reads only the one key from the standard preference file at `preferencesFile`.
std::optional<QString> desktopApplicationID(const QString& preferencesFile, const QString& buildDefault);
QString buildDesktopApplicationID();
// The link prefix of the desktop application's threads (the build's value).
QString threadLinkPrefix();

} // namespace CodexAgentSettings
