#pragma once

#include <QStringList>

#include <optional>

// The coding-agent hook mode ("--pallamo-codex-hook" as the first argument): reads one
// hook event from standard input, hands it to the running application of this user when
// the agent runs inside its desktop application, and always answers "{}\n" with exit 0.
// Only a QCoreApplication exists in this mode: no widgets, store, database or log.
namespace AgentHookCommand {

inline constexpr const char* hookSwitch = "--pallamo-codex-hook";

// How long one run may take, reading and delivering together, before it answers anyway. The
// agent gives every hook it registers at least a second before it kills the hook, so the
// answer comes well within that.
inline constexpr int answerWithinMilliseconds = 500;

// Whether the arguments (without the program name) ask for the hook mode. Inline, so that the
// replay's executable asks without linking the mode.
inline bool isRequested(const QStringList& arguments)
{
    return !arguments.isEmpty() && arguments.first() == QLatin1String(hookSwitch);
}

// `arguments` excludes the program name. Returns the process exit code when handled.
std::optional<int> runIfRequested(const QStringList& arguments);
// The same over the process's own argument vector.
std::optional<int> runIfRequested(int argc, char** argv);

} // namespace AgentHookCommand
