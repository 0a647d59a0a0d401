#include "core/agent/AgentText.h"

#include <QList>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace AgentText {

std::vector<QString> graphemes(const QString& text)
{
    std::vector<QString> result;
    if (text.isEmpty())
        return result;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !it) {
        // Without ICU's data every code point stands alone.
        for (const char32_t scalar : text.toUcs4())
            result.push_back(QString::fromUcs4(&scalar, 1));
        return result;
    }
    const icu::UnicodeString unicode(
        reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()));
    it->setText(unicode);
    int32_t start = it->first();
    for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next())
        result.push_back(text.mid(start, end - start));
    return result;
}

qsizetype graphemeCount(const QString& text) { return static_cast<qsizetype>(graphemes(text).size()); }

QString firstGraphemes(const QString& text, qsizetype limit)
{
    const std::vector<QString> clusters = graphemes(text);
    if (static_cast<qsizetype>(clusters.size()) <= limit)
        return text;
    QString result;
    for (qsizetype i = 0; i < limit; ++i)
        result += clusters[static_cast<size_t>(i)];
    return result;
}

namespace {

char32_t firstScalar(const QString& grapheme)
{
    if (grapheme.isEmpty())
        return 0;
    const QList<uint> scalars = grapheme.toUcs4();
    return scalars.isEmpty() ? 0 : scalars.first();
}

} // namespace

bool isNewline(const QString& grapheme)
{
    const char32_t c = firstScalar(grapheme);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isAsciiControl(const QString& grapheme)
{
    for (const uint c : grapheme.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

bool isWhitespace(const QString& grapheme)
{
    if (grapheme.isEmpty())
        return false;
    return u_hasBinaryProperty(static_cast<UChar32>(firstScalar(grapheme)), UCHAR_WHITE_SPACE);
}

} // namespace AgentText
