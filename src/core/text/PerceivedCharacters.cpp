#include "core/text/PerceivedCharacters.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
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

namespace {

// The code-unit offset at or before `at` that splits no surrogate pair.
qsizetype codePointStart(QStringView text, qsizetype at)
{
    if (at > 0 && at < text.size() && text[at].isLowSurrogate() && text[at - 1].isHighSurrogate())
        return at - 1;
    return at;
}

} // namespace

qsizetype prefixEnd(QStringView text, qsizetype limit, qsizetype maxUnitsPerCharacter)
{
    if (limit <= 0)
        return 0;
    if (text.size() <= limit)
        return text.size(); // never more characters than code units
    const qsizetype window = std::min(text.size(), limit * std::max<qsizetype>(1, maxUnitsPerCharacter));
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        qsizetype at = 0;
        for (qsizetype seen = 0; seen < limit && at < window; ++seen)
            at += (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
        return at;
    }
    // Walked one character at a time: only what is kept is read. A break found before the
    // window's end is the text's own, as the rules look only back.
    const icu::UnicodeString unicode(false, reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(window));
    it->setText(unicode);
    qsizetype end = 0;
    for (qsizetype seen = 0; seen < limit; ++seen) {
        const int32_t next = it->next();
        if (next == icu::BreakIterator::DONE)
            break;
        if (next >= window && window < text.size())
            return end > 0 ? end : codePointStart(text, window);
        end = next;
    }
    return end;
}

qsizetype suffixStart(QStringView text, qsizetype limit, qsizetype maxUnitsPerCharacter)
{
    if (limit <= 0)
        return text.size();
    if (text.size() <= limit)
        return 0;
    const qsizetype window = std::min(text.size(), limit * std::max<qsizetype>(1, maxUnitsPerCharacter));
    const qsizetype from = codePointStart(text, text.size() - window);
    icu::BreakIterator* it = characterIterator();
    if (!it) {
        qsizetype at = text.size();
        for (qsizetype seen = 0; seen < limit && at > from; ++seen)
            at -= (text[at - 1].isLowSurrogate() && at - 2 >= from && text[at - 2].isHighSurrogate()) ? 2 : 1;
        return at;
    }
    const icu::UnicodeString unicode(
        false, reinterpret_cast<const UChar*>(text.utf16() + from), static_cast<int32_t>(text.size() - from));
    it->setText(unicode);
    it->last();
    qsizetype start = text.size() - from;
    for (qsizetype seen = 0; seen < limit; ++seen) {
        const int32_t previous = it->previous();
        if (previous == icu::BreakIterator::DONE)
            break;
        // The window's own start may fall inside a character: the suffix begins after it.
        if (previous == 0 && from > 0)
            break;
        start = previous;
    }
    return from + start;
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
