#include "timeline/LiveDraftBlockMerger.h"

#include "core/Json.h"
#include "core/StableID.h"
#include "timeline/LiveDraftBlockProtection.h"

#include <algorithm>
#include <type_traits>
#include <utility>

namespace LiveDraftBlockMerger {

namespace {

constexpr qint64 minimumSliceMilliseconds = 300 * 1000;
const QString handEndedTitle = QStringLiteral("主动结块");

QDateTime effectiveEnd(const TimeBlock& block, const QDateTime& now)
{
    return block.endAt.value_or(now);
}

bool wasEndedByHandAt(const TimeBlock& block, const QDateTime& moment)
{
    if (block.endAt != moment)
        return false;
    return std::any_of(block.evidence.begin(), block.evidence.end(), [](const Evidence& line) {
        return line.kind == EvidenceKind::userCorrection && line.title == handEndedTitle;
    });
}

void appendSlice(const TimeBlock& draft, const QDateTime& from, const QDateTime& to, const QDateTime& draftEnd,
    bool allowsShortRecording, std::vector<TimeBlock>& into)
{
    const bool longEnough = from.msecsTo(to) >= minimumSliceMilliseconds;
    if (!longEnough && !(allowsShortRecording && !draft.endAt && to > from))
        return;
    const bool runsToOpenEnd = !draft.endAt && to == draftEnd;

    TimeBlock slice = draft;
    slice.id = from == draft.startAt && to == draftEnd
        ? draft.id
        : stableDerivedBlockId(draft, from, runsToOpenEnd ? std::nullopt : std::optional<QDateTime>(to));
    slice.startAt = from;
    slice.endAt = runsToOpenEnd ? std::nullopt : std::optional<QDateTime>(to);
    slice.customLabel.reset();
    slice.secondaryProjectAllocation.reset();
    slice.recoverableMergeBlocks.reset();
    slice.userNote.reset();
    into.push_back(std::move(slice));
}

// Equal starts keep their place: protected blocks before slices, slices in draft order.
bool startsBefore(const TimeBlock& a, const TimeBlock& b)
{
    return a.startAt < b.startAt;
}

} // namespace

bool overlaps(const TimeBlock& a, const TimeBlock& b, const QDateTime& now)
{
    return a.startAt < effectiveEnd(b, now) && b.startAt < effectiveEnd(a, now);
}

QUuid stableDerivedBlockId(const TimeBlock& draft, const QDateTime& startAt, const std::optional<QDateTime>& endAt)
{
    // An open piece used to be named by `now` as its end, so every refresh renamed it and
    // the selection on it was lost. Its draft and its start do not move; its end does.
    return StableID::uuid(QStringLiteral("time-block-draft-slice"),
        { Json::uuidText(draft.id), StableID::secondsText(startAt),
            endAt ? StableID::secondsText(*endAt) : QStringLiteral("open") });
}

namespace {

// The pieces of `draft` outside `excluding`, appended to `into`; a draft that nothing
// overlaps goes in whole, moved when it may be.
template <typename Draft>
void appendSlices(Draft&& draft, const std::vector<const TimeBlock*>& excluding, const QDateTime& now,
    std::vector<TimeBlock>& into)
{
    const QDateTime draftEnd = effectiveEnd(draft, now);
    std::vector<const TimeBlock*> blockers;
    for (const TimeBlock* block : excluding) {
        if (overlaps(draft, *block, now))
            blockers.push_back(block);
    }
    if (blockers.empty()) {
        into.push_back(std::forward<Draft>(draft));
        return;
    }
    std::stable_sort(blockers.begin(), blockers.end(),
        [](const TimeBlock* a, const TimeBlock* b) { return a->startAt < b->startAt; });

    QDateTime cursor = draft.startAt;
    for (const TimeBlock* blocker : blockers) {
        const QDateTime pieceEnd = std::max(draft.startAt, blocker->startAt);
        if (pieceEnd > cursor)
            appendSlice(draft, cursor, pieceEnd, draftEnd, false, into);
        const QDateTime blockedUntil = std::min(draftEnd, effectiveEnd(*blocker, now));
        if (blockedUntil > cursor)
            cursor = blockedUntil;
    }
    if (cursor < draftEnd) {
        // What follows a block the user ended by hand is the recording going on: it shows
        // however short it still is.
        const bool allowsShortRecording = std::any_of(blockers.begin(), blockers.end(),
            [&](const TimeBlock* blocker) { return wasEndedByHandAt(*blocker, cursor); });
        appendSlice(draft, cursor, draftEnd, draftEnd, allowsShortRecording, into);
    }
}

template <typename Drafts>
std::vector<TimeBlock> mergeBlocks(Drafts&& draftBlocks, const std::vector<TimeBlock>& protectedBlocks,
    const ClosedDateRange& within, const QDateTime& now)
{
    std::vector<const TimeBlock*> inWindow;
    for (const TimeBlock& block : protectedBlocks) {
        if (block.startAt < within.upperBound && effectiveEnd(block, now) > within.lowerBound)
            inWindow.push_back(&block);
    }

    // Visible protectors first, then the hidden (skipped) blocks that still keep drafts
    // out. A short skipped block the user did not end stays in the day but cuts nothing.
    std::vector<const TimeBlock*> avoid;
    for (const TimeBlock* block : inWindow) {
        if (block->isVisibleInZedeRivi() && block->protectsGeneratedDraft(now))
            avoid.push_back(block);
    }
    for (const TimeBlock* block : inWindow) {
        if (!block->isVisibleInZedeRivi() && LiveDraftBlockProtection::shouldExcludeGeneratedDraft(*block, now))
            avoid.push_back(block);
    }

    std::vector<TimeBlock> result;
    result.reserve(inWindow.size() + draftBlocks.size());
    for (const TimeBlock* block : inWindow)
        result.push_back(*block);
    for (auto& draft : draftBlocks) {
        if constexpr (std::is_const_v<std::remove_reference_t<decltype(draft)>>)
            appendSlices(draft, avoid, now, result);
        else
            appendSlices(std::move(draft), avoid, now, result);
    }
    std::stable_sort(result.begin(), result.end(), startsBefore);
    return result;
}

} // namespace

std::vector<TimeBlock> slices(const TimeBlock& draft, const std::vector<TimeBlock>& excluding, const QDateTime& now)
{
    std::vector<const TimeBlock*> blocks;
    blocks.reserve(excluding.size());
    for (const TimeBlock& block : excluding)
        blocks.push_back(&block);
    std::vector<TimeBlock> result;
    appendSlices(draft, blocks, now, result);
    return result;
}

std::vector<TimeBlock> merge(const std::vector<TimeBlock>& draftBlocks,
    const std::vector<TimeBlock>& protectedBlocks, const ClosedDateRange& within, const QDateTime& now)
{
    return mergeBlocks(draftBlocks, protectedBlocks, within, now);
}

std::vector<TimeBlock> merge(std::vector<TimeBlock>&& draftBlocks, const std::vector<TimeBlock>& protectedBlocks,
    const ClosedDateRange& within, const QDateTime& now)
{
    return mergeBlocks(draftBlocks, protectedBlocks, within, now);
}

} // namespace LiveDraftBlockMerger
