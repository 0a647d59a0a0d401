#pragma once

#include "core/suggestion/TimeBlockSuggestionPayload.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QString>

#include <optional>
#include <vector>

// Window-title hygiene: a title travels online only as a short clue, and only when it is
// neither generic, nor window chrome, nor an address, nor credential-like.
namespace TimeBlockEvidenceProjector {

// Trimmed of white space and new lines; absent when nothing is left.
std::optional<QString> nonEmpty(const std::optional<QString>& text);
std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> texts);

// Whether the title is only the application's window chrome ("Notes (窗口)" for "Notes").
bool isWindowChrome(const QString& title, const QString& appName);
bool containsCredentialLikeText(const QString& text);
// The clue text, at most 80 characters, or absent when the title must not be sent.
std::optional<QString> sanitizedTitleClue(const QString& title, const QString& appName);
// At most 3 window-title lines from usages of at least 30 seconds, in the given order.
std::vector<TimeBlockSuggestionPayload::EvidenceSummary> titleClueEvidence(const std::vector<TitleUsage>& titles);
// The identity of one outbound line when evidence lists are merged.
QString evidenceKey(const TimeBlockSuggestionPayload::EvidenceSummary& line);

// Counted in user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(const QString& text);
QString graphemePrefix(const QString& text, qsizetype count);

} // namespace TimeBlockEvidenceProjector
