#include "core/agent/AgentText.h"

#include "core/text/PerceivedCharacters.h"

#include <QList>

#include <unicode/uchar.h>

namespace AgentText {

std::vector<QString> graphemes(const QString& text)
{
    std::vector<QString> result;
    qsizetype start = 0;
    for (const qsizetype end : PerceivedCharacters::boundaries(text)) {
        result.push_back(text.mid(start, end - start));
        start = end;
    }
    return result;
}

qsizetype graphemeCount(const QString& text) { return PerceivedCharacters::count(text); }

QString firstGraphemes(const QString& text, qsizetype limit)
{
    return PerceivedCharacters::prefix(text, limit);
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
