#pragma once

#include <QString>
#include <QStringView>

#include <vector>

// Lengths and cuts of user texts in user-perceived characters (ICU extended grapheme
// clusters), and the Unicode White_Space property: one place for every bound a user sees.
namespace PerceivedCharacters {

// The code-unit offsets where each character ends, in order.
std::vector<qsizetype> boundaries(QStringView text);
qsizetype count(QStringView text);
// The first `limit` characters; the whole text when it has no more.
QString prefix(QStringView text, qsizetype limit);
// Where the first `limit` characters end, read no further than a bounded window past them,
// so a text of any length costs what its first characters do. A character longer than
// `maxUnitsPerCharacter` code units on average (a base with thousands of combining marks)
// ends the prefix at the window, between two code points.
qsizetype prefixEnd(QStringView text, qsizetype limit, qsizetype maxUnitsPerCharacter = 32);
// Where the last `limit` characters begin, read likewise from the end.
qsizetype suffixStart(QStringView text, qsizetype limit, qsizetype maxUnitsPerCharacter = 32);

bool isWhiteSpace(char32_t scalar);
// Without Unicode white space at either end.
QString trimmed(QStringView text);
// Nothing but Unicode white space (also the empty text).
bool isBlank(QStringView text);

} // namespace PerceivedCharacters
