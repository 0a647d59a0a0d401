#pragma once

#include <QByteArrayView>
#include <QString>

#include <map>
#include <optional>

// A quick reader for the metadata columns as our own writer produces them: one JSON object
// whose values are all strings. It handles only the plain cases (the four JSON whitespace
// characters, no \u escapes, no repeated keys) and answers nullopt for everything else,
// including every malformed input, so that the general reader then decides: for any input
// it accepts, the result equals what the general reader yields.
namespace FlatStringDictionaryJSON {

std::optional<std::map<QString, QString>> decode(QByteArrayView utf8);

} // namespace FlatStringDictionaryJSON
