#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

// The one text rule of the companion's pipeline: words split at Unicode white space (line
// breaks included), joined by one space, cut to a number of user-perceived characters.
namespace IvraText {

// The words joined by single spaces; "" for a blank text.
QString joinedWords(QStringView text);
// `joinedWords` cut to its first `limit` characters (the cut may end on a joining space).
QString normalized(QStringView text, qsizetype limit);
// Characters of a text (extended grapheme clusters).
qsizetype length(QStringView text);
// A decimal integer with an optional sign and nothing else that fits 64 bits; none otherwise.
std::optional<std::int64_t> decimalInteger(QStringView text);

} // namespace IvraText
