#pragma once

#include <QString>

#include <optional>

// What /proc says of a running process: the callers that check who sent them something
// (the browser relay, the agent channel, the hook's desktop walk) read it through these.
namespace ProcFiles {

// The program the process runs (/proc/<pid>/exe), a program replaced while it runs without
// its " (deleted)" suffix; none when it cannot be read.
std::optional<QString> executableOf(qint64 pid);
// The same for this process.
std::optional<QString> ownExecutable();
// The parent's process id (/proc/<pid>/stat, the field after the command's last ")"); none
// when it cannot be read.
std::optional<qint64> parentOf(qint64 pid);

} // namespace ProcFiles
