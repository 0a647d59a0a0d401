#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

// The one writer of JSON whose bytes matter (hashes, cache keys, file names): compact, object
// keys in ascending order of their Unicode scalars after canonical composition, "/" written as
// "\/", other characters as UTF-8, integers in decimal and other numbers in their shortest
// round-trip form. A number that is not finite has no JSON form: the encoding fails.
namespace CanonicalJSON {

std::optional<QByteArray> encode(const QJsonValue& value);
// One JSON string literal, quotes included.
QByteArray encodeString(const QString& text);
// Whether `a` sorts before `b`: Unicode scalar order after canonical composition.
bool textLess(const QString& a, const QString& b);
// SHA-256 of the bytes as 64 lowercase hexadecimal digits.
QString sha256Hex(const QByteArray& bytes);
// A moment as whole-second UTC text, "2026-03-02T09:00:00Z".
QString wholeSecondDate(const QDateTime& moment);

} // namespace CanonicalJSON
