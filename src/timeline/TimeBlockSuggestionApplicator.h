#pragma once

#include "core/IdentifierSource.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TimeBlockSuggestion.h"

#include <QDateTime>

#include <optional>
#include <vector>

enum class TimeBlockSuggestionApplicationMode { userAcceptance, automaticAcceptance };

// Rules for a suggestion on a block: what counts as one, how a new one is attached, how it
// is applied (by the user or, when it expires, for them) and how a correction by hand
// settles it. Pure functions on values; the block is changed in place.
namespace TimeBlockSuggestionApplicator {

// The route of online block descriptions: never accepted automatically, and free of the
// selectable-label rule.
inline constexpr auto descriptionRoute = "time-block-descriptions-v2";
// The project name written into evidence lines for a block without a project.
inline constexpr auto noProjectName = "未归类";

// A pending proposal of the local rules: a placeholder that never survives a redraft and
// that no reader counts as a suggestion.
bool isPendingLocalFallback(const std::optional<TimeBlockSuggestion>& suggestion);

// The suggestion as readers see it: none for a pending local fallback.
std::optional<TimeBlockSuggestion> semanticSuggestion(const std::optional<TimeBlockSuggestion>& suggestion);

// Sets the suggestion and the note and clears the confirmation result. A pending
// suggestion puts the block back to "待确认" (high confidence drops to medium), except on
// a block still recording without an end.
void attach(const TimeBlockSuggestion& suggestion, TimeBlock& block, const QString& note);

// Applies the block's own suggestion; false (block untouched) when there is none, when a
// suggestion outside the description route proposes an unselectable label, when the user
// mode meets a rejected one or when the expiry rule refuses. `now` is read only by the
// automatic mode; `newIdentifier` names the evidence lines written.
bool apply(TimeBlock& block, const std::vector<Theme>& themes, const QDateTime& now,
    TimeBlockSuggestionApplicationMode mode, const IdentifierSource& newIdentifier = randomIdentifier);

// Whether an expired suggestion may be accepted for the user.
bool shouldAutoAccept(const TimeBlock& block, const TimeBlockSuggestion& suggestion, const QDateTime& now);

// After a correction by hand: user-edited, a pending suggestion accepted, a block waiting
// for confirmation confirmed. Writes no evidence.
void settleAfterMeaningfulCorrection(TimeBlock& block);

} // namespace TimeBlockSuggestionApplicator
