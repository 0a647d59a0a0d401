#include "app/online/suggestions/OnlineSuggestionRules.h"

#include <algorithm>

namespace OnlineSuggestionRules {

OnlineSuggestionRequestFailure failure(const OnlineTimeBlockSuggestionError& error)
{
    using Kind = OnlineTimeBlockSuggestionError::Kind;
    OnlineSuggestionRequestFailure f;
    f.reason = error.code();
    if (f.reason.isEmpty())
        f.reason = QStringLiteral("online_ai_error");
    f.shouldRetryAutomatically = error.isRetryable();
    switch (error.kind) {
    case Kind::insufficientEvidence:
        f.category = TimeBlockSuggestionFailureCategory::insufficientEvidence;
        break;
    case Kind::contentRejected:
    case Kind::noSuggestion:
        f.category = TimeBlockSuggestionFailureCategory::contentRejected;
        break;
    default:
        f.category = TimeBlockSuggestionFailureCategory::unavailable;
        break;
    }
    return f;
}

OnlineSuggestionRequestFailure foreignFailure(const QString& typeName)
{
    return { QStringLiteral("online_ai_request_failed_") + typeName, true,
        TimeBlockSuggestionFailureCategory::unavailable };
}

TimeBlockSuggestion applyingProjectAffinity(TimeBlockSuggestion answer, const TimeBlock& block)
{
    answer.proposedThemeName = block.theme ? std::optional<QString>(block.theme->name) : std::nullopt;
    return answer;
}

bool subjectMatches(const TimeBlockSuggestionPayload& current, const QString& currentHash,
    const TimeBlockSuggestionPayload& sent, const QString& sentHash)
{
    if (sent.endAt)
        return currentHash == sentHash;
    return current.blockId == sent.blockId && current.startAt == sent.startAt && !current.endAt
        && current.localTitle == sent.localTitle && current.localLabel == sent.localLabel
        && current.localThemeName == sent.localThemeName && current.state == TimeBlockState::recording;
}

std::optional<TimeBlockDescriptionBatchState> completing(std::optional<TimeBlockDescriptionBatchState> batch,
    const std::optional<QUuid>& batchID, const QUuid& blockID, bool succeeded)
{
    if (!batchID || !batch || batch->id != *batchID || !batch->blockIDs.contains(blockID)
        || batch->completedBlockIDs.contains(blockID))
        return batch;
    batch->completedBlockIDs.insert(blockID);
    ++(succeeded ? batch->successCount : batch->failureCount);
    return batch;
}

double automaticDelay(const TimeBlock& block, const QDateTime& now, bool restartStabilityWindow, double window)
{
    if (restartStabilityWindow || !block.endAt)
        return window;
    const double left = window + static_cast<double>(now.msecsTo(*block.endAt)) / 1000.0;
    return std::max(0.0, left);
}

} // namespace OnlineSuggestionRules
