#include "timeline/LiveDraftBlockProtection.h"

namespace LiveDraftBlockProtection {

namespace {

bool isBlank(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

const TimeBlockSuggestion* pendingOnlineSuggestion(const TimeBlock& block)
{
    if (!block.suggestion || block.suggestion->source != TimeBlockSuggestionSource::onlineAI
        || block.suggestion->status != TimeBlockSuggestionStatus::pending)
        return nullptr;
    return &*block.suggestion;
}

} // namespace

bool shouldCarryRequestBackedSuggestion(const TimeBlock& block)
{
    if (block.isUserEdited || block.state != TimeBlockState::recording || block.endAt)
        return false;
    const TimeBlockSuggestion* suggestion = pendingOnlineSuggestion(block);
    return suggestion && !isBlank(suggestion->requestId);
}

bool isFinitePendingOnlineReviewArtifact(const TimeBlock& block)
{
    if (block.isUserEdited || !block.endAt)
        return false;
    const TimeBlockSuggestion* suggestion = pendingOnlineSuggestion(block);
    return suggestion && !isBlank(suggestion->requestId) && !isBlank(suggestion->payloadHash);
}

bool shouldExcludeGeneratedDraft(const TimeBlock& block, const QDateTime& now)
{
    if (block.protectsGeneratedDraft(now))
        return true;
    return block.isUserEdited && block.state == TimeBlockState::skipped && block.endAt.has_value();
}

} // namespace LiveDraftBlockProtection
