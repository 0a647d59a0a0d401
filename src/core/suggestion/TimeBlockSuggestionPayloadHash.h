#pragma once

#include "core/suggestion/TimeBlockSuggestionPayload.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The fingerprint of a payload: "sha256:" and 64 lowercase hex digits over a canonical form
// that ignores what does not matter to a description (order of order-free lists, sub-second
// times, blanks around project names, labels that cannot be chosen).
namespace TimeBlockSuggestionPayloadHash {

QString make(const TimeBlockSuggestionPayload& payload);
// The bytes hashed; none when the payload has no canonical form (a number that is not finite).
std::optional<QByteArray> canonicalText(const TimeBlockSuggestionPayload& payload);
// Seconds to the nearest whole second, halves away from zero, never below `minimum`; none
// when not finite or beyond the 64-bit range.
std::optional<std::int64_t> wholeSeconds(double seconds, std::int64_t minimum);

} // namespace TimeBlockSuggestionPayloadHash
