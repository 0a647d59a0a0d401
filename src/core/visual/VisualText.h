#pragma once

#include <QList>
#include <QString>

// Unicode character rules of visual context, one place, so that texts read from the
// screen and identities read back from storage pass the same tests.
namespace VisualText {

qsizetype graphemeCount(const QString& text);
// Lower case, keeping only user-perceived characters that are letters or numbers.
QString normalized(const QString& text);
// Trims punctuation and symbol characters from both ends.
QString trimmingPunctuationAndSymbols(const QString& text);
bool containsLetter(const QString& text);
bool isAllAscii(const QString& text);
// Code points that are letters (marks included) or decimal digits.
qsizetype letterOrDigitScalarCount(const QString& text, bool* anyNonAscii);

} // namespace VisualText
