#pragma once

#include <QString>

#include <vector>

// The Unicode rules of agent texts, by user-perceived characters (ICU grapheme clusters).
namespace AgentText {

std::vector<QString> graphemes(const QString& text);
qsizetype graphemeCount(const QString& text);
QString firstGraphemes(const QString& text, qsizetype limit);

// A character (cluster) whose first scalar is a line break.
bool isNewline(const QString& grapheme);
// A character with any scalar below U+0020 or equal to U+007F.
bool isAsciiControl(const QString& grapheme);
// A character whose first scalar has the White_Space property.
bool isWhitespace(const QString& grapheme);

} // namespace AgentText
