#pragma once

#include "app/online/TimeBlockSuggestionRequestState.h"
#include "app/online/suggestions/OnlineAIConfiguration.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockSuggestion.h"
#include "core/suggestion/TimeBlockSuggestionPayload.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <variant>

// A failed description request as the store records it: the logged code, whether the
// automatic path asks again after its retry delay, and what the inspector shows.
struct OnlineSuggestionRequestFailure {
    QString reason;
    bool shouldRetryAutomatically = false;
    TimeBlockSuggestionFailureCategory category = TimeBlockSuggestionFailureCategory::unavailable;

    friend bool operator==(const OnlineSuggestionRequestFailure&, const OnlineSuggestionRequestFailure&) = default;
};

using OnlineSuggestionRequestResult = std::variant<TimeBlockSuggestion, OnlineSuggestionRequestFailure>;

// The store's pure steps around a description request.
namespace OnlineSuggestionRules {

OnlineSuggestionRequestFailure failure(const OnlineTimeBlockSuggestionError& error);
// An error of another kind than the client's, by its type's name.
OnlineSuggestionRequestFailure foreignFailure(const QString& typeName);

// The answer with the block's current project as its proposed project (none without one).
TimeBlockSuggestion applyingProjectAffinity(TimeBlockSuggestion answer, const TimeBlock& block);

// Whether an answer for `sent` still fits the block as `current` shows it: equal hashes for a
// finished block; for one still recording, the same block, start, title, label and project,
// still open and still recording (grown evidence keeps the answer).
bool subjectMatches(const TimeBlockSuggestionPayload& current, const QString& currentHash,
    const TimeBlockSuggestionPayload& sent, const QString& sentHash);

// The batch with one more completion; unchanged for another batch, a block outside it or
// one already counted.
std::optional<TimeBlockDescriptionBatchState> completing(std::optional<TimeBlockDescriptionBatchState> batch,
    const std::optional<QUuid>& batchID, const QUuid& blockID, bool succeeded);

// Automatic start delay in seconds: the full window on a restart, else what is left of the
// window after the block's end (0 once passed).
double automaticDelay(const TimeBlock& block, const QDateTime& now, bool restartStabilityWindow, double window);

} // namespace OnlineSuggestionRules
