#include "timeline/replay/HistoricalGeneratedGapRepair.h"

#include "core/Json.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace HistoricalGeneratedGapRepair {

Error::Error(Kind kind, const QString& description, std::vector<QUuid> blockIDs)
    : std::runtime_error(description.toStdString())
    , m_kind(kind)
    , m_blockIDs(std::move(blockIDs))
{
}

Error Error::userEditedOverlap(std::vector<QUuid> blockIDs)
{
    QStringList texts;
    for (const QUuid& id : blockIDs)
        texts.append(Json::uuidText(id));
    return Error(Kind::userEditedOverlap,
        QStringLiteral("Repair refused because generated drafts overlap user-edited blocks: ")
            + texts.join(QStringLiteral(", ")) + QLatin1Char('.'),
        std::move(blockIDs));
}

Error Error::invalidTarget()
{
    return Error(Kind::invalidTarget, QStringLiteral("Repair target must have a positive duration."));
}

Error Error::targetAlreadyCovered()
{
    return Error(
        Kind::targetAlreadyCovered, QStringLiteral("The requested interval is already covered by persisted Time Blocks."));
}

Error Error::noDraftCoversGap()
{
    return Error(Kind::noDraftCoversGap,
        QStringLiteral("The current generator has no semantic draft covering the requested gap."));
}

namespace {

std::optional<DateInterval> blockInterval(const TimeBlock& block)
{
    if (!block.endAt || !(block.startAt < *block.endAt))
        return std::nullopt;
    return DateInterval { block.startAt, *block.endAt };
}

std::optional<DateInterval> intersection(const DateInterval& a, const DateInterval& b)
{
    const QDateTime start = std::max(a.start, b.start);
    const QDateTime end = std::min(a.end, b.end);
    if (!(start < end))
        return std::nullopt;
    return DateInterval { start, end };
}

bool overlaps(const DateInterval& a, const DateInterval& b)
{
    return a.start < b.end && b.start < a.end;
}

bool overlapsAny(const std::optional<DateInterval>& interval, const std::vector<DateInterval>& others)
{
    return interval
        && std::any_of(others.begin(), others.end(), [&](const DateInterval& other) { return overlaps(*interval, other); });
}

std::vector<DateInterval> mergedIntervals(std::vector<DateInterval> intervals)
{
    std::stable_sort(intervals.begin(), intervals.end(),
        [](const DateInterval& a, const DateInterval& b) { return a.start < b.start; });
    std::vector<DateInterval> merged;
    for (const DateInterval& interval : intervals) {
        if (!merged.empty() && interval.start <= merged.back().end)
            merged.back().end = std::max(merged.back().end, interval.end);
        else
            merged.push_back(interval);
    }
    return merged;
}

std::vector<DateInterval> subtract(const std::vector<DateInterval>& covered, const DateInterval& target)
{
    std::vector<DateInterval> gaps;
    QDateTime cursor = target.start;
    for (const DateInterval& interval : covered) {
        if (cursor < interval.start)
            gaps.push_back({ cursor, interval.start });
        cursor = std::max(cursor, interval.end);
    }
    if (cursor < target.end)
        gaps.push_back({ cursor, target.end });
    return gaps;
}

void sortByStart(std::vector<TimeBlock>& blocks)
{
    std::stable_sort(
        blocks.begin(), blocks.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
}

} // namespace

HistoricalGeneratedGapRepairPlan makePlan(
    const std::vector<TimeBlock>& existingBlocks, const std::vector<TimeBlock>& draftBlocks, const DateInterval& target)
{
    if (!(target.start < target.end))
        throw Error::invalidTarget();

    std::vector<DateInterval> covered;
    for (const TimeBlock& block : existingBlocks) {
        if (const auto interval = blockInterval(block)) {
            if (const auto part = intersection(*interval, target))
                covered.push_back(*part);
        }
    }
    const std::vector<DateInterval> gaps = subtract(mergedIntervals(std::move(covered)), target);
    if (gaps.empty())
        throw Error::targetAlreadyCovered();

    std::vector<TimeBlock> selected;
    for (const TimeBlock& draft : draftBlocks) {
        if (draft.state == TimeBlockState::skipped || draft.state == TimeBlockState::idle
            || draft.state == TimeBlockState::recording)
            continue;
        if (overlapsAny(blockInterval(draft), gaps))
            selected.push_back(draft);
    }
    sortByStart(selected);
    if (selected.empty())
        throw Error::noDraftCoversGap();

    std::vector<DateInterval> selectedIntervals;
    QSet<QUuid> selectedIDs;
    for (const TimeBlock& draft : selected) {
        selectedIntervals.push_back(*blockInterval(draft));
        selectedIDs.insert(draft.id);
    }

    // A persisted block that carries a selected draft's identifier has to leave for the
    // draft to go in, whether or not it overlaps: the same identifier cannot be stored twice.
    const auto conflicts = [&](const TimeBlock& block) {
        return overlapsAny(blockInterval(block), selectedIntervals) || selectedIDs.contains(block.id);
    };

    std::vector<QUuid> userEdited;
    for (const TimeBlock& block : existingBlocks) {
        if (block.isUserEdited && conflicts(block) && std::find(userEdited.begin(), userEdited.end(), block.id) == userEdited.end())
            userEdited.push_back(block.id);
    }
    if (!userEdited.empty()) {
        std::sort(userEdited.begin(), userEdited.end(),
            [](const QUuid& a, const QUuid& b) { return Json::uuidText(a) < Json::uuidText(b); });
        throw Error::userEditedOverlap(std::move(userEdited));
    }

    HistoricalGeneratedGapRepairPlan plan;
    plan.target = target;
    for (const TimeBlock& block : existingBlocks) {
        if (!block.isUserEdited && conflicts(block))
            plan.replacedBlocks.push_back(block);
    }
    sortByStart(plan.replacedBlocks);

    QSet<QUuid> replacedIDs;
    for (const TimeBlock& block : plan.replacedBlocks)
        replacedIDs.insert(block.id);
    for (const TimeBlock& block : existingBlocks) {
        if (!replacedIDs.contains(block.id) && !selectedIDs.contains(block.id))
            plan.finalBlocks.push_back(block);
    }
    plan.finalBlocks.insert(plan.finalBlocks.end(), selected.begin(), selected.end());
    sortByStart(plan.finalBlocks);

    for (const DateInterval& interval : selectedIntervals) {
        for (const DateInterval& gap : gaps) {
            if (const auto part = intersection(interval, gap))
                plan.affectedCoverage += part->durationSeconds();
        }
    }
    plan.selectedDrafts = std::move(selected);
    return plan;
}

} // namespace HistoricalGeneratedGapRepair
