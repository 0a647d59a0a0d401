#pragma once

#include <QString>
#include <QUuid>

#include <optional>
#include <set>

enum class TimeBlockSuggestionFailureCategory { unavailable, insufficientEvidence, contentRejected };

// The online suggestion request of one block: loading, or failed with a category.
struct TimeBlockSuggestionRequestState {
    enum class Phase { loading, failed };

    Phase phase = Phase::loading;
    QString payloadHash;
    bool isRegeneration = false;
    bool isUserInitiated = false;
    std::optional<TimeBlockSuggestionFailureCategory> failureCategory; // set when failed

    friend bool operator==(const TimeBlockSuggestionRequestState&, const TimeBlockSuggestionRequestState&) = default;
};

// One batch of description regenerations.
struct TimeBlockDescriptionBatchState {
    QUuid id;
    std::set<QUuid> blockIDs;
    std::set<QUuid> completedBlockIDs;
    int successCount = 0;
    int failureCount = 0;

    friend bool operator==(const TimeBlockDescriptionBatchState&, const TimeBlockDescriptionBatchState&) = default;
};
