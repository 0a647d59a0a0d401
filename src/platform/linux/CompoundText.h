#pragma once

#include <QByteArray>
#include <QString>

// Decodes the X11 COMPOUND_TEXT encoding (ISO 2022 with escape sequences that switch
// between character sets), which older programs use for window titles in Chinese,
// Japanese and Korean. Bytes of a set it does not know are left out.
namespace CompoundText {

QString decode(const QByteArray& bytes);

} // namespace CompoundText
