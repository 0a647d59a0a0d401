#include "app/inspector/InspectorStore.h"

std::optional<TimeBlock> InspectorStore::selectedBlock() const
{
    const auto& flow = todayFlow();
    if (!flow.selectedBlockId)
        return std::nullopt;
    return block(*flow.selectedBlockId);
}

std::optional<TimeBlock> InspectorStore::block(const QUuid& id) const
{
    for (const TimeBlock& candidate : todayFlow().blocks) {
        if (candidate.id == id)
            return candidate;
    }
    return std::nullopt;
}
