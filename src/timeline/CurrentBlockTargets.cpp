#include "timeline/CurrentBlockTargets.h"

#include "core/ZedeRiviDayBoundary.h"

#include <algorithm>

namespace CurrentRecordingBlockProjection {

std::optional<TimeBlock> block(const std::vector<TimeBlock>& blocks, const QDateTime& selectedDate,
    const QDateTime& referenceDate, const Calendar& calendar)
{
    // The 03:00 day, not the calendar day: a day on screen that began yesterday at 03:00
    // is still today's until 03:00 this morning.
    const ZedeRiviDayRange day = ZedeRiviDayBoundary::range(selectedDate, calendar);
    if (!day.contains(referenceDate))
        return std::nullopt;
    const TimeBlock* best = nullptr;
    for (const TimeBlock& candidate : blocks) {
        if (!candidate.isVisibleInZedeRivi() || candidate.state != TimeBlockState::recording || candidate.endAt
            || candidate.startAt > referenceDate || !day.contains(candidate.startAt))
            continue;
        if (!best || candidate.startAt > best->startAt)
            best = &candidate;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace CurrentRecordingBlockProjection

namespace ZedeRiviLightActionTarget {

namespace {

// The first of the latest by `key`, among `candidates` in their order.
template <typename Key>
const TimeBlock* latestBy(const std::vector<const TimeBlock*>& candidates, Key key)
{
    const TimeBlock* best = nullptr;
    for (const TimeBlock* block : candidates) {
        if (!best || key(*block) > key(*best))
            best = block;
    }
    return best;
}

template <typename Predicate>
std::vector<const TimeBlock*> filtered(const std::vector<const TimeBlock*>& blocks, Predicate predicate)
{
    std::vector<const TimeBlock*> result;
    std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(result),
        [&](const TimeBlock* block) { return predicate(*block); });
    return result;
}

} // namespace

bool contains(const TimeBlock& block, const QDateTime& now)
{
    return block.startAt <= now && block.endAt.value_or(now) >= now;
}

std::optional<TimeBlock> currentBlock(
    const std::vector<TimeBlock>& blocks, const QDateTime& now, const std::optional<QUuid>& selectedBlockId)
{
    std::vector<const TimeBlock*> visible;
    for (const TimeBlock& block : blocks) {
        if (block.isVisibleInZedeRivi())
            visible.push_back(&block);
    }
    std::stable_sort(visible.begin(), visible.end(),
        [](const TimeBlock* a, const TimeBlock* b) { return a->startAt < b->startAt; });
    const auto startOf = [](const TimeBlock& block) { return block.startAt; };

    const auto recording
        = filtered(visible, [](const TimeBlock& block) { return block.state == TimeBlockState::recording; });
    if (const TimeBlock* found = latestBy(recording, startOf))
        return *found;

    const auto atNow = filtered(visible, [&](const TimeBlock& block) { return contains(block, now); });
    if (const TimeBlock* found = latestBy(atNow, startOf))
        return *found;

    const auto endOf = [](const TimeBlock& block) { return block.endAt.value_or(block.startAt); };
    const auto ended = filtered(visible, [&](const TimeBlock& block) { return endOf(block) <= now; });
    if (const TimeBlock* found = latestBy(ended, endOf))
        return *found;

    if (selectedBlockId) {
        const auto selected = std::find_if(
            visible.begin(), visible.end(), [&](const TimeBlock* block) { return block->id == *selectedBlockId; });
        if (selected != visible.end())
            return **selected;
    }
    if (visible.empty())
        return std::nullopt;
    return *visible.back();
}

} // namespace ZedeRiviLightActionTarget
