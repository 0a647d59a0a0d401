#include "timeline/LiveDraftBlockReconciler.h"

#include "core/TimeBlockIdleGapPolicy.h"
#include "timeline/LiveDraftBlockProtection.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <QSet>

namespace LiveDraftBlockReconciler {

namespace {

const QString carriedSuggestionNote = QStringLiteral("已生成整理摘要，可使用或跳过。");
const QString acceptedWhileRecordingNote = QStringLiteral("已采用建议，继续记录中。");

bool isOpenUserEditedRecording(const TimeBlock& block)
{
    return block.isUserEdited && block.state == TimeBlockState::recording && !block.endAt;
}

bool contains(const TimeBlock& draft, const QDateTime& moment)
{
    return draft.startAt <= moment && (!draft.endAt || *draft.endAt > moment);
}

void markConfirmed(TimeBlock& block)
{
    block.state = TimeBlockState::confirmed;
    block.confidence = ConfidenceLevel::high;
    block.statusText = QStringLiteral("已确认");
    block.confirmationOptions.clear();
    block.confirmationResult.reset();
}

// The last previous block with the draft's identifier.
const TimeBlock* matchingPrevious(const TimeBlock& draft, const std::vector<TimeBlock>& previousBlocks)
{
    for (auto it = previousBlocks.rbegin(); it != previousBlocks.rend(); ++it) {
        if (it->id == draft.id)
            return &*it;
    }
    return nullptr;
}

} // namespace

bool shouldCarrySuggestion(const TimeBlock& previous)
{
    if (LiveDraftBlockProtection::shouldCarryRequestBackedSuggestion(previous))
        return true;
    const auto suggestion = TimeBlockSuggestionApplicator::semanticSuggestion(previous.suggestion);
    if (!suggestion || previous.isUserEdited || !previous.endAt)
        return false;
    return suggestion->status == TimeBlockSuggestionStatus::pending;
}

TimeBlock reconcileUserEditedRecording(const TimeBlock& previous, const TimeBlock& draft)
{
    TimeBlock block = previous;
    block.startAt = draft.startAt;
    block.endAt = draft.endAt;
    if (!draft.endAt) {
        block.state = TimeBlockState::recording;
        return block;
    }
    markConfirmed(block);
    if (block.note == acceptedWhileRecordingNote)
        block.note.reset();
    return block;
}

std::optional<size_t> bestDraftIndex(const QDateTime& moment, const std::vector<TimeBlock>& draftBlocks)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < draftBlocks.size(); ++i) {
        if (!contains(draftBlocks[i], moment))
            continue;
        if (!best || draftBlocks[i].startAt > draftBlocks[*best].startAt)
            best = i;
    }
    return best;
}

Reconciliation make(const std::vector<TimeBlock>& draftBlocks, const std::vector<TimeBlock>& previousBlocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, double idleGapThreshold, const QDateTime& now)
{
    return make(std::vector<TimeBlock>(draftBlocks), previousBlocks, capturedEvents, idleGapThreshold, now);
}

Reconciliation make(std::vector<TimeBlock>&& draftBlocks, const std::vector<TimeBlock>& previousBlocks,
    const std::vector<CapturedActivityEvent>& capturedEvents, double idleGapThreshold, const QDateTime& now)
{
    QSet<QUuid> consumed;

    // Continue each draft block from the previous block with its identifier.
    std::vector<TimeBlock> drafts;
    drafts.reserve(draftBlocks.size());
    for (TimeBlock& draftBlock : draftBlocks) {
        TimeBlock draft = std::move(draftBlock);
        if (TimeBlockSuggestionApplicator::isPendingLocalFallback(draft.suggestion))
            draft.suggestion.reset();
        const TimeBlock* previous = matchingPrevious(draft, previousBlocks);
        if (!previous) {
            drafts.push_back(std::move(draft));
            continue;
        }
        draft.userNote = previous->userNote;
        if (previous->suggestion && shouldCarrySuggestion(*previous)) {
            TimeBlockSuggestionApplicator::attach(
                *previous->suggestion, draft, previous->note.value_or(carriedSuggestionNote));
            consumed.insert(previous->id);
        } else if (isOpenUserEditedRecording(*previous)) {
            consumed.insert(previous->id);
            draft = reconcileUserEditedRecording(*previous, draft);
        }
        drafts.push_back(std::move(draft));
    }

    // An edited recording whose identifier no draft kept follows the draft block that
    // holds its start; that slot takes the recording's identifier.
    for (const TimeBlock& previous : previousBlocks) {
        if (!isOpenUserEditedRecording(previous) || consumed.contains(previous.id))
            continue;
        if (const auto index = bestDraftIndex(previous.startAt, drafts)) {
            drafts[*index] = reconcileUserEditedRecording(previous, drafts[*index]);
            consumed.insert(previous.id);
        }
    }

    // One that no draft holds ends where the user went away.
    std::vector<TimeBlock> closed;
    for (const TimeBlock& previous : previousBlocks) {
        if (!isOpenUserEditedRecording(previous) || consumed.contains(previous.id))
            continue;
        const auto boundary
            = TimeBlockIdleGapPolicy::firstBoundary(previous.startAt, capturedEvents, idleGapThreshold, now);
        if (!boundary || *boundary <= previous.startAt)
            continue;
        TimeBlock block = previous;
        block.endAt = *boundary;
        markConfirmed(block);
        closed.push_back(std::move(block));
        consumed.insert(previous.id);
    }

    // Keep what the user shaped and the online reviews still waiting for them.
    std::vector<TimeBlock> kept;
    for (const TimeBlock& previous : previousBlocks) {
        if (consumed.contains(previous.id))
            continue;
        if (LiveDraftBlockProtection::shouldCarryRequestBackedSuggestion(previous))
            continue;
        if (LiveDraftBlockProtection::isFinitePendingOnlineReviewArtifact(previous)) {
            kept.push_back(previous);
            continue;
        }
        if (previous.isUserEdited && !isOpenUserEditedRecording(previous))
            kept.push_back(previous);
    }

    Reconciliation result;
    result.draftBlocks = std::move(drafts);
    result.protectedBlocks = std::move(closed);
    result.protectedBlocks.insert(result.protectedBlocks.end(), kept.begin(), kept.end());
    return result;
}

} // namespace LiveDraftBlockReconciler
