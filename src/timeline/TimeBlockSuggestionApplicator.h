#pragma once

#include "core/TimeBlock.h"
#include "core/TimeBlockSuggestion.h"

#include <optional>

// Rules for a suggestion on a block: what counts as one, and how a new pending suggestion
// is attached so that the block waits for review.
namespace TimeBlockSuggestionApplicator {

// A pending proposal of the local rules: a stand-in that never survives a redraft and
// that no reader counts as a suggestion.
bool isPendingLocalFallback(const std::optional<TimeBlockSuggestion>& suggestion);

// The suggestion as readers see it: none for a pending local fallback.
std::optional<TimeBlockSuggestion> semanticSuggestion(const std::optional<TimeBlockSuggestion>& suggestion);

// Sets the suggestion and the note and clears the confirmation result. A pending
// suggestion puts the block back to "待确认" (high confidence drops to medium), except on
// a block still recording without an end.
void attach(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note);

} // namespace TimeBlockSuggestionApplicator
