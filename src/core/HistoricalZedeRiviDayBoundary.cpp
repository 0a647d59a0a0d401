#include "core/HistoricalZedeRiviDayBoundary.h"

#include "core/TimeBlockIdleGapPolicy.h"

#include <algorithm>

namespace HistoricalZedeRiviDayBoundary {

namespace {

constexpr double idleGapThreshold = 300;

bool needsClosing(const TimeBlock& block, const std::optional<QDateTime>& idleBoundary, const QDateTime& dayEnd)
{
    if (block.state == TimeBlockState::recording && !block.endAt)
        return true;
    const bool heldOpenDraft = block.state == TimeBlockState::needsConfirmation && !block.isUserEdited
        && block.endAt == dayEnd;
    return heldOpenDraft && idleBoundary && *idleBoundary < dayEnd;
}

} // namespace

TimeBlock closedAt(TimeBlock block, const QDateTime& end)
{
    block.endAt = std::max(end, block.startAt);
    block.confirmationOptions.clear();
    block.confirmationResult.reset();
    if (block.isUserEdited) {
        block.state = TimeBlockState::confirmed;
        block.confidence = ConfidenceLevel::high;
        block.statusText = QStringLiteral("已确认");
    } else {
        block.state = TimeBlockState::needsConfirmation;
        block.statusText = QStringLiteral("待确认");
        if (block.confidence == ConfidenceLevel::high)
            block.confidence = ConfidenceLevel::medium;
    }
    return block;
}

bool isOpenAwayBlock(const TimeBlock& block)
{
    return block.state == TimeBlockState::idle && !block.endAt && !block.isUserEdited;
}

std::vector<TimeBlock> closingAwayLeftOpen(
    const std::vector<TimeBlock>& blocks, const std::vector<CapturedActivityEvent>& events, const QDateTime& dayEnd)
{
    std::optional<QDateTime> lastActivityEnd;
    for (const CapturedActivityEvent& event : events) {
        const bool away = event.eventType == CapturedActivityEventType::idle
            || event.eventType == CapturedActivityEventType::sleep
            || event.eventType == CapturedActivityEventType::lockScreen;
        if (away || event.startedAt >= dayEnd)
            continue;
        const QDateTime end = std::min(event.endedAt.value_or(event.startedAt), dayEnd);
        if (!lastActivityEnd || end > *lastActivityEnd)
            lastActivityEnd = end;
    }
    std::vector<TimeBlock> closed;
    for (const TimeBlock& block : blocks) {
        if (!isOpenAwayBlock(block))
            continue;
        TimeBlock ended = block;
        ended.endAt = std::max(lastActivityEnd.value_or(block.startAt), block.startAt);
        ended.state = TimeBlockState::skipped;
        ended.statusText = QStringLiteral("已跳过");
        ended.confirmationOptions.clear();
        ended.confirmationResult.reset();
        closed.push_back(std::move(ended));
    }
    return closed;
}

std::vector<TimeBlock> resolvingOpenBlocks(
    const std::vector<TimeBlock>& blocks, const std::vector<CapturedActivityEvent>& events, const QDateTime& dayEnd)
{
    std::vector<TimeBlock> result;
    result.reserve(blocks.size());
    for (const TimeBlock& block : blocks) {
        if (isOpenAwayBlock(block))
            continue;
        const auto idleBoundary
            = TimeBlockIdleGapPolicy::firstBoundary(block.startAt, events, idleGapThreshold, dayEnd);
        if (!needsClosing(block, idleBoundary, dayEnd)) {
            result.push_back(block);
            continue;
        }
        TimeBlock closed = closedAt(block, std::min(idleBoundary.value_or(dayEnd), dayEnd));
        if (!closed.note)
            closed.note = QStringLiteral("该记录已在所选日期结束时收口。");
        result.push_back(std::move(closed));
    }
    return result;
}

} // namespace HistoricalZedeRiviDayBoundary
