#pragma once

#include <QStringList>

#include <optional>

// The coding-agent hook mode ("--pallamo-codex-hook"). Answers whether it handled the
// arguments; until the hook is built it claims none.
namespace AgentHookCommand {

// `arguments` excludes the program name. Returns the process exit code when handled.
std::optional<int> runIfRequested(const QStringList& arguments);

} // namespace AgentHookCommand
