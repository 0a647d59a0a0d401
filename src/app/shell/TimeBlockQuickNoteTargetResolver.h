#pragma once

#include "core/TimeBlock.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <vector>

// The block a quick note belongs to: the one asked for by identifier when it is still
// there; otherwise, with an anchor moment, the visible block that contains it (the latest
// start wins) or else the one that ended at most 300 seconds before it (the latest end
// wins). Ties go to the earlier block in the list.
namespace TimeBlockQuickNoteTargetResolver {

inline constexpr qint64 recentEndSeconds = 300;

std::optional<TimeBlock> resolve(const std::optional<QUuid>& requestedBlockID,
    const std::optional<QDateTime>& fallbackAnchor, const std::vector<TimeBlock>& blocks);

} // namespace TimeBlockQuickNoteTargetResolver
