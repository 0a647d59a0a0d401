#pragma once

#include <QString>

// The card that tells the user a day's review is complete.
struct PendingReviewCompletionState {
    QString dayKey;
    int generation = 0;

    friend bool operator==(const PendingReviewCompletionState&, const PendingReviewCompletionState&) = default;
};
