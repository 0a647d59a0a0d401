#include "core/text/PerceivedCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace PerceivedCharacters {

namespace {

// One iterator per thread: creating it costs far more than using it.
icu::BreakIterator* characterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return iterator.get();
}

} // namespace

std::vector<qsizetype> boundaries(QStringView text)
{
    std::vector<qsizetype> result;
    if (text.isEmpty())
        return result;
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        // Without ICU's data every code point stands alone.
        for (qsizetype i = 0; i < text.size();) {
            i += (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
            result.push_back(i);
        }
        return result;
    }
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()),
        static_cast<int32_t>(text.size()));
    it->setText(unicode);
    it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; end = it->next())
        result.push_back(end);
    return result;
}

qsizetype count(QStringView text)
{
    return static_cast<qsizetype>(boundaries(text).size());
}

QString prefix(QStringView text, qsizetype limit)
{
    if (limit <= 0)
        return {};
    if (text.size() <= limit)
        return text.toString(); // never more characters than code units
    const std::vector<qsizetype> ends = boundaries(text);
    if (static_cast<qsizetype>(ends.size()) <= limit)
        return text.toString();
    return text.left(ends[static_cast<size_t>(limit - 1)]).toString();
}

bool isWhiteSpace(char32_t scalar)
{
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE);
}

QString trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // White space lies in the basic plane, so a surrogate always ends the scan.
    while (begin < end && !text[begin].isSurrogate() && isWhiteSpace(text[begin].unicode()))
        ++begin;
    while (end > begin && !text[end - 1].isSurrogate() && isWhiteSpace(text[end - 1].unicode()))
        --end;
    return text.mid(begin, end - begin).toString();
}

bool isBlank(QStringView text)
{
    return trimmed(text).isEmpty();
}

} // namespace PerceivedCharacters
