#pragma once

#include "core/TimeBlock.h"
#include "core/TimeBlockSuggestion.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Which blocks may be sent for an online description, and when a suggestion still answers
// a block's payload. Pure predicates.
namespace TimeBlockOnlineSuggestionPolicy {

// Confirmed or waiting for confirmation, not edited by the user, ended at or before `now`,
// with at least one evidence line.
bool isAutomaticEligible(const TimeBlock& block, const QDateTime& now);
// The suggestion answers the payload of that hash (exact text) and is not rejected at `now`.
bool hasUsableSuggestion(const std::optional<TimeBlockSuggestion>& suggestion, const QString& payloadHash,
    const QDateTime& now);
// The user renamed the block or wrote its description ("改名" or "编辑描述" correction lines).
bool hasUserAuthoredDescription(const TimeBlock& block);
// The block conditions a regeneration shares: not skipped, idle or recording; ended; with
// evidence; no user-authored description.
bool isDescribableBlock(const TimeBlock& block);
// Whether the user may ask for a description by hand: a describable block without a
// suggestion, or whose suggestion was rejected.
bool canManuallyGenerateDescription(const TimeBlock& block);

} // namespace TimeBlockOnlineSuggestionPolicy
