#include "app/AgentHookCommand.h"

namespace AgentHookCommand {

std::optional<int> runIfRequested(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return std::nullopt;
}

} // namespace AgentHookCommand
