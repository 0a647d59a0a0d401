#include "core/text/TextContainment.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace TextContainment {

QString folded(const QString& text)
{
    if (text.isEmpty())
        return text;
    // Plain ASCII is composed already and folds by letter case alone, without ICU's copies.
    const bool ascii = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    if (ascii)
        return text.toLower();
    icu::UnicodeString value(reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString composed = nfc->normalize(value, status);
        if (U_SUCCESS(status))
            value = composed;
    }
    value.foldCase();
    // Folding can decompose (ß -> ss is fine, but some letters fold to base + mark).
    status = U_ZERO_ERROR;
    if (nfc) {
        icu::UnicodeString composed = nfc->normalize(value, status);
        if (U_SUCCESS(status))
            value = composed;
    }
    return QString(reinterpret_cast<const QChar*>(value.getBuffer()), value.length());
}

bool containsFolded(const QString& text, const QString& foldedSearchText)
{
    if (foldedSearchText.isEmpty())
        return true;
    return folded(text).contains(foldedSearchText);
}

bool contains(const QString& text, const QString& searchText)
{
    return containsFolded(text, folded(searchText));
}

} // namespace TextContainment
