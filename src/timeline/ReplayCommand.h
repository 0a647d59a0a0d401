#pragma once

#include <QStringList>

#include <optional>

// The developer replay of the block generator on a stored day ("--dogfood-replay").
// Answers whether it handled the arguments.
namespace ReplayCommand {

// `arguments` excludes the program name.
bool isRequested(const QStringList& arguments);
// Returns the process exit code when handled.
std::optional<int> runIfRequested(const QStringList& arguments);

} // namespace ReplayCommand
