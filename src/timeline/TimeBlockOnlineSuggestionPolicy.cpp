#include "timeline/TimeBlockOnlineSuggestionPolicy.h"

#include "timeline/TimeBlockSuggestionApplicator.h"

namespace TimeBlockOnlineSuggestionPolicy {

bool isAutomaticEligible(const TimeBlock& block, const QDateTime& now)
{
    if (block.state != TimeBlockState::confirmed && block.state != TimeBlockState::needsConfirmation)
        return false;
    return !block.isUserEdited && block.endAt && !(now < *block.endAt) && !block.evidence.empty();
}

bool hasUsableSuggestion(
    const std::optional<TimeBlockSuggestion>& suggestion, const QString& payloadHash, const QDateTime& now)
{
    return suggestion && suggestion->payloadHash && *suggestion->payloadHash == payloadHash
        && suggestion->statusAt(now) != TimeBlockSuggestionStatus::rejected;
}

bool hasUserAuthoredDescription(const TimeBlock& block)
{
    for (const Evidence& e : block.evidence) {
        if (e.kind == EvidenceKind::userCorrection
            && (e.title == QStringLiteral("改名") || e.title == QStringLiteral("编辑描述")))
            return true;
    }
    return false;
}

bool isDescribableBlock(const TimeBlock& block)
{
    if (block.state == TimeBlockState::skipped || !block.endAt || block.evidence.empty()
        || hasUserAuthoredDescription(block))
        return false;
    return block.state != TimeBlockState::idle && block.state != TimeBlockState::recording;
}

bool canManuallyGenerateDescription(const TimeBlock& block)
{
    if (!isDescribableBlock(block))
        return false;
    const auto semantic = TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion);
    return !semantic || semantic->status == TimeBlockSuggestionStatus::rejected;
}

} // namespace TimeBlockOnlineSuggestionPolicy
