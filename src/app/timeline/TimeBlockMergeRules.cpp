#include "app/timeline/TimeBlockMergeRules.h"

#include "app/timeline/TimeBlockCorrections.h"
#include "app/timeline/TimelineOrder.h"

#include <QSet>

namespace TimeBlockMergeRules {

namespace {

const TimeBlock* find(const std::vector<TimeBlock>& blocks, const QUuid& id)
{
    for (const TimeBlock& b : blocks) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

bool sameDay(const QDateTime& a, const QDateTime& b, const Calendar& calendar)
{
    return ZedeRiviDayBoundary::identifier(a, calendar) == ZedeRiviDayBoundary::identifier(b, calendar);
}

// The block itself may take part in a neighbour merge.
const TimeBlock* mergeableSubject(
    const std::vector<TimeBlock>& blocks, const QUuid& id, const ZedeRiviDayRange& day)
{
    const TimeBlock* block = find(blocks, id);
    if (!block || !day.contains(block->startAt))
        return nullptr;
    if (block->state == TimeBlockState::recording || block->state == TimeBlockState::idle
        || block->state == TimeBlockState::skipped || !block->endAt)
        return nullptr;
    return block;
}

} // namespace

bool isEligibleMergeNeighbor(const TimeBlock& block)
{
    return block.isVisibleInZedeRivi() && block.state != TimeBlockState::recording
        && block.state != TimeBlockState::idle && block.endAt.has_value();
}

bool hasInterveningBlock(const std::vector<TimeBlock>& blocks, const QDateTime& lower, const QDateTime& upper,
    const std::set<QUuid>& excluding, const QDateTime& now)
{
    for (const TimeBlock& b : blocks) {
        if (excluding.contains(b.id))
            continue;
        if (b.startAt < upper && b.endAt.value_or(now) > lower)
            return true;
    }
    return false;
}

bool canMergeSelected(const std::vector<TimeBlock>& blocks, const std::set<QUuid>& ticked, const QDateTime& now)
{
    std::vector<TimeBlock> selected;
    for (const TimeBlock& b : blocks) {
        if (b.state != TimeBlockState::skipped && ticked.contains(b.id))
            selected.push_back(b);
    }
    TimelineOrder::sort(selected);
    if (selected.size() < 2)
        return false;
    std::set<QUuid> ids;
    for (const TimeBlock& b : selected) {
        if (!isEligibleMergeNeighbor(b))
            return false;
        ids.insert(b.id);
    }
    for (size_t i = 1; i < selected.size(); ++i) {
        const TimeBlock& p = selected[i - 1];
        const TimeBlock& n = selected[i];
        if (!p.endAt || n.startAt < *p.endAt)
            return false;
        if (hasInterveningBlock(blocks, *p.endAt, n.startAt, ids, now))
            return false;
    }
    return true;
}

std::optional<TimeBlock> mergeablePrevious(const std::vector<TimeBlock>& blocks, const QUuid& id,
    const ZedeRiviDayRange& day, const QDateTime& now, const Calendar& calendar)
{
    const TimeBlock* block = mergeableSubject(blocks, id, day);
    if (!block)
        return std::nullopt;
    const TimeBlock* chosen = nullptr;
    for (const TimeBlock& c : blocks) {
        if (c.id == block->id || !(c.startAt < block->startAt) || !sameDay(c.startAt, block->startAt, calendar))
            continue;
        if (!c.endAt || *c.endAt > block->startAt)
            continue;
        if (!chosen || *c.endAt > *chosen->endAt)
            chosen = &c;
    }
    if (!chosen || !isEligibleMergeNeighbor(*chosen))
        return std::nullopt;
    if (hasInterveningBlock(blocks, *chosen->endAt, block->startAt, { chosen->id, block->id }, now))
        return std::nullopt;
    return *chosen;
}

std::optional<TimeBlock> mergeableNext(const std::vector<TimeBlock>& blocks, const QUuid& id,
    const ZedeRiviDayRange& day, const QDateTime& now, const Calendar& calendar)
{
    const TimeBlock* block = mergeableSubject(blocks, id, day);
    if (!block)
        return std::nullopt;
    const QDateTime blockEnd = *block->endAt;
    const TimeBlock* chosen = nullptr;
    for (const TimeBlock& c : blocks) {
        if (c.id == block->id || c.startAt < blockEnd || !sameDay(c.startAt, block->startAt, calendar))
            continue;
        if (!chosen || c.startAt < chosen->startAt)
            chosen = &c;
    }
    if (!chosen || !isEligibleMergeNeighbor(*chosen))
        return std::nullopt;
    if (hasInterveningBlock(blocks, blockEnd, chosen->startAt, { chosen->id, block->id }, now))
        return std::nullopt;
    return *chosen;
}

std::vector<TimeBlock> recoverableBlocks(const TimeBlock& block)
{
    std::vector<TimeBlock> result;
    if (block.recoverableMergeBlocks && !block.recoverableMergeBlocks->empty()) {
        for (TimeBlock b : *block.recoverableMergeBlocks) {
            b.recoverableMergeBlocks.reset();
            result.push_back(std::move(b));
        }
    } else {
        TimeBlock b = block;
        b.recoverableMergeBlocks.reset();
        result.push_back(std::move(b));
    }
    return result;
}

TimeBlock merged(const TimeBlock& source, const TimeBlock& target, const Calendar& calendar,
    const IdentifierSource& newIdentifier)
{
    TimeBlock result = target;
    std::vector<TimeBlock> constituents = recoverableBlocks(target);
    for (TimeBlock& b : recoverableBlocks(source))
        constituents.push_back(std::move(b));
    TimelineOrder::sort(constituents);
    result.recoverableMergeBlocks = std::move(constituents);

    result.startAt = source.startAt < target.startAt ? source.startAt : target.startAt;
    const QDateTime sourceEnd = source.endAt.value_or(source.startAt);
    const QDateTime targetEnd = target.endAt.value_or(target.startAt);
    result.endAt = sourceEnd >= targetEnd ? sourceEnd : targetEnd;

    result.confidence = ConfidenceLevel::high;
    result.isUserEdited = true;
    result.note = QStringLiteral("已合并相邻时间块。");
    result.confirmationResult = QStringLiteral("已合并相邻时间块");
    if (result.state == TimeBlockState::mergeSuggested) {
        result.state = TimeBlockState::confirmed;
        result.statusText = QStringLiteral("已合并");
        if (result.suggestion)
            result.suggestion->status = TimeBlockSuggestionStatus::accepted;
    }

    std::vector<Evidence> evidence;
    QSet<QUuid> seen;
    for (const auto* list : { &target.evidence, &source.evidence }) {
        for (const Evidence& e : *list) {
            if (seen.contains(e.id))
                continue;
            seen.insert(e.id);
            evidence.push_back(e);
        }
    }
    result.evidence = std::move(evidence);
    TimeBlockCorrections::append(result, QStringLiteral("合并"),
        TimeBlockCorrections::timeRangeText(result.startAt, *result.endAt, calendar), newIdentifier);
    return result;
}

std::vector<TimeBlock> undoPlan(const TimeBlock& block)
{
    if (!block.endAt || !block.recoverableMergeBlocks || block.recoverableMergeBlocks->size() < 2)
        return {};
    std::vector<TimeBlock> plan = *block.recoverableMergeBlocks;
    TimelineOrder::sort(plan);
    QSet<QUuid> ids;
    for (const TimeBlock& b : plan) {
        if (ids.contains(b.id))
            return {};
        ids.insert(b.id);
        if (b.state == TimeBlockState::skipped || b.state == TimeBlockState::recording
            || b.state == TimeBlockState::idle || !b.endAt)
            return {};
    }
    if (plan.front().startAt != block.startAt || *plan.back().endAt != *block.endAt)
        return {};
    for (size_t i = 1; i < plan.size(); ++i) {
        if (plan[i].startAt < *plan[i - 1].endAt)
            return {};
    }
    return plan;
}

} // namespace TimeBlockMergeRules
