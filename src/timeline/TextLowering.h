#pragma once

#include <QString>

namespace TextLowering {

// Equal to text.toLower(). Text of ASCII and of blocks without case (Latin-1 signs, general punctuation,
// geometric shapes, CJK symbols, kana, ideographs, Hangul syllables) is lowered unit by unit
// here; any other text goes to the library.
QString lowered(const QString& text);

} // namespace TextLowering
