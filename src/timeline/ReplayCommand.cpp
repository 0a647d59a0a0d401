#include "timeline/ReplayCommand.h"

namespace ReplayCommand {

std::optional<int> runIfRequested(const QStringList& arguments)
{
    Q_UNUSED(arguments);
    return std::nullopt;
}

} // namespace ReplayCommand
