#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>

// Adds and removes the application's command hooks in the Codex agent's hooks file while
// keeping every other entry and key. Refuses to write a file of another shape, one that
// changed meanwhile, or one at an unsafe place. Static operations, no state.
namespace CodexHookInstallation {

enum class FailureKind {
    malformed,
    invalidJson,
    changed,
    unpackaged,
    unconfigured,
    unsafeLocation,
    fileSystem
};

class Failure : public std::runtime_error {
public:
    Failure(FailureKind kind, QString detail = {});
    FailureKind kind() const { return m_kind; }
    // What the settings page shows.
    QString description() const;

private:
    FailureKind m_kind;
    QString m_detail; // the system's or the JSON reader's error for fileSystem and invalidJson
};

inline constexpr const char* hookSwitch = "--pallamo-codex-hook";
inline constexpr const char* packagedDesktopEntry = "../share/applications/app.pallamo.Pallamo.desktop";

// "hooks.json" in CODEX_HOME (an empty value counts as unset), else in "~/.codex". An
// absolute folder is required; a relative CODEX_HOME gives unsafeLocation on writing.
QString hooksPath();
QString hooksPath(const std::optional<QString>& codexHome, const QString& homeFolder);

// The shell word for the executable followed by the hook switch.
QString commandText(const QString& executablePath);

// The whole new file content for `current` (none: no file); with an executable it
// installs, without one it only removes. Throws Failure (malformed, or a JSON parse error).
QByteArray updated(const std::optional<QByteArray>& current, const std::optional<QString>& executablePath);

// Edits the file at `path`; see updated(). Throws Failure.
void write(const QString& path, const std::optional<QString>& executablePath);

// Whether `executablePath` belongs to an installed package: its folder holds the program's
// desktop entry at packagedDesktopEntry.
bool isPackaged(const QString& executablePath);

// Checks packaging and the configured desktop identifier, then writes hooksPath() for the
// running executable. Throws Failure.
void install();
// Removes the hooks from hooksPath(); works from any build. Throws Failure.
void remove();

} // namespace CodexHookInstallation
