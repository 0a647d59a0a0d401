#pragma once

#include <QString>
#include <QStringView>

// The one text rule of the companion's pipeline: words split at Unicode white space (line
// breaks included), joined by one space, cut to a number of user-perceived characters.
namespace IvraText {

// The words joined by single spaces; "" for a blank text.
QString joinedWords(QStringView text);
// `joinedWords` cut to its first `limit` characters (the cut may end on a joining space).
QString normalized(QStringView text, qsizetype limit);
// Characters of a text (extended grapheme clusters).
qsizetype length(QStringView text);

} // namespace IvraText
