#include "timeline/TimeBlockSuggestionApplicator.h"

namespace TimeBlockSuggestionApplicator {

bool isPendingLocalFallback(const std::optional<TimeBlockSuggestion>& suggestion)
{
    return suggestion && suggestion->source == TimeBlockSuggestionSource::localRule
        && suggestion->status == TimeBlockSuggestionStatus::pending;
}

std::optional<TimeBlockSuggestion> semanticSuggestion(const std::optional<TimeBlockSuggestion>& suggestion)
{
    if (isPendingLocalFallback(suggestion))
        return std::nullopt;
    return suggestion;
}

void attach(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note)
{
    const bool isOpenRecording = block.state == TimeBlockState::recording && !block.endAt;
    block.suggestion = suggestion;
    block.note = note;
    block.confirmationResult.reset();
    if (isOpenRecording || suggestion.status != TimeBlockSuggestionStatus::pending)
        return;
    block.state = TimeBlockState::needsConfirmation;
    block.statusText = QStringLiteral("待确认");
    if (block.confidence == ConfidenceLevel::high)
        block.confidence = ConfidenceLevel::medium;
}

} // namespace TimeBlockSuggestionApplicator
