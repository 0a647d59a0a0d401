#pragma once

#include <QString>

// Whether a text contains a search text without regard to letter case, the way search
// fields match: both sides are composed (NFC) and case-folded, so "É" finds "é" whether
// typed composed or decomposed; accents and character width still count ("e" does not
// find "é", "Ａ" does not find "A"). An empty search text is contained in every text.
namespace TextContainment {

bool contains(const QString& text, const QString& searchText);

// The composed, case-folded form both sides are compared in; fold a search text once when
// it is matched against many texts.
QString folded(const QString& text);
bool containsFolded(const QString& text, const QString& foldedSearchText);

} // namespace TextContainment
