#pragma once

#include <QString>

// Text of ASCII and of blocks without case (Latin-1 signs, general punctuation, geometric
// shapes, CJK symbols, kana, ideographs, Hangul syllables) is converted unit by unit here;
// any other text goes to the library.
namespace TextLowering {

// Equal to text.toLower().
QString lowered(const QString& text);
// Equal to text.toCaseFolded().
QString caseFolded(const QString& text);

// Equal to lowered(text). Remembers, per thread, the texts it lowered lately by where they are
// stored: the recognizer and the classification of one draft lower the same stored titles.
QString loweredRemembered(const QString& text);

} // namespace TextLowering
