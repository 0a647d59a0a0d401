#include "core/planning/ProjectDeletion.h"

namespace ProjectDeletion {

std::optional<TimeBlock> blockAfterDeleting(const TimeBlock& block, const QUuid& projectID)
{
    const auto& secondary = block.secondaryProjectAllocation;
    if (block.theme && block.theme->id == projectID) {
        TimeBlock changed = block;
        changed.theme.reset();
        if (secondary && secondary->theme.id != projectID)
            changed.theme = secondary->theme;
        changed.secondaryProjectAllocation.reset();
        return changed;
    }
    if (secondary && secondary->theme.id == projectID) {
        TimeBlock changed = block;
        changed.secondaryProjectAllocation.reset();
        return changed;
    }
    return std::nullopt;
}

} // namespace ProjectDeletion
