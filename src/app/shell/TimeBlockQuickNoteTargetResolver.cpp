#include "app/shell/TimeBlockQuickNoteTargetResolver.h"

namespace TimeBlockQuickNoteTargetResolver {

std::optional<TimeBlock> resolve(const std::optional<QUuid>& requestedBlockID,
    const std::optional<QDateTime>& fallbackAnchor, const std::vector<TimeBlock>& blocks)
{
    if (requestedBlockID) {
        for (const TimeBlock& block : blocks) {
            if (block.id == *requestedBlockID)
                return block;
        }
    }
    if (!fallbackAnchor)
        return std::nullopt;
    const QDateTime& anchor = *fallbackAnchor;
    const TimeBlock* containing = nullptr;
    const TimeBlock* recent = nullptr;
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::skipped)
            continue;
        if (block.startAt <= anchor && (!block.endAt || *block.endAt >= anchor)) {
            if (!containing || block.startAt > containing->startAt)
                containing = &block;
        } else if (block.endAt && *block.endAt <= anchor && block.endAt->secsTo(anchor) <= recentEndSeconds) {
            if (!recent || *block.endAt > *recent->endAt)
                recent = &block;
        }
    }
    if (containing)
        return *containing;
    if (recent)
        return *recent;
    return std::nullopt;
}

} // namespace TimeBlockQuickNoteTargetResolver
