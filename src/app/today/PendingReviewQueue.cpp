#include "app/today/PendingReviewQueue.h"

#include <algorithm>

namespace PendingReviewQueue {

std::vector<TimeBlock> orderedBlocks(const std::vector<TimeBlock>& blocks, const ZedeRiviDayRange& range)
{
    std::vector<TimeBlock> waiting;
    for (const TimeBlock& block : blocks) {
        const bool waits = block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::idle
            || block.state == TimeBlockState::mergeSuggested;
        if (!waits)
            continue;
        const QDateTime effectiveEnd = block.endAt.value_or(range.end);
        if (block.startAt < range.end && effectiveEnd > range.start)
            waiting.push_back(block);
    }
    std::stable_sort(waiting.begin(), waiting.end(), [](const TimeBlock& a, const TimeBlock& b) {
        if (a.startAt != b.startAt)
            return a.startAt < b.startAt;
        return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
    });
    return waiting;
}

} // namespace PendingReviewQueue
