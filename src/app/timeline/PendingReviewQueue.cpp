#include "app/timeline/PendingReviewQueue.h"

#include "app/timeline/TimelineOrder.h"

namespace PendingReviewQueue {

bool waitsForReview(const TimeBlock& block, const ZedeRiviDayRange& day)
{
    switch (block.state) {
    case TimeBlockState::needsConfirmation:
    case TimeBlockState::idle:
    case TimeBlockState::mergeSuggested:
        break;
    default:
        return false;
    }
    return block.startAt < day.end && block.endAt.value_or(day.end) > day.start;
}

std::vector<TimeBlock> blocks(const std::vector<TimeBlock>& dayBlocks, const ZedeRiviDayRange& day)
{
    std::vector<TimeBlock> queue;
    for (const TimeBlock& b : dayBlocks) {
        if (waitsForReview(b, day))
            queue.push_back(b);
    }
    TimelineOrder::sort(queue);
    return queue;
}

std::optional<QUuid> nextAfter(
    const std::vector<TimeBlock>& dayBlocks, const std::vector<TimeBlock>& queue, const QUuid& reviewed)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<QDateTime> reference;
    for (const TimeBlock& b : dayBlocks) {
        if (b.id == reviewed) {
            reference = b.startAt;
            break;
        }
    }
    if (reference) {
        for (const TimeBlock& b : queue) {
            if (b.startAt > *reference)
                return b.id;
        }
    }
    return queue.front().id;
}

} // namespace PendingReviewQueue
