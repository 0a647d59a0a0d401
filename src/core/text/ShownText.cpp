#include "core/text/ShownText.h"

#include "core/text/PerceivedCharacters.h"

#include <algorithm>

namespace ShownText {

namespace {

const QChar ellipsis(0x2026);

void appendLine(QString& result, QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool bidiControl = (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E
            || u == 0x200F || u == 0x061C;
        if (bidiControl)
            continue;
        const bool control = u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 || u == 0x85;
        result.append(control ? QChar(u' ') : c);
    }
}

} // namespace

QString line(QStringView text)
{
    QString result;
    result.reserve(text.size());
    appendLine(result, text);
    return result;
}

QString bounded(QStringView text, qsizetype limit)
{
    const qsizetype end = PerceivedCharacters::prefixEnd(text, limit);
    if (end >= text.size())
        return line(text);
    QString result;
    result.reserve(end + 1);
    appendLine(result, text.left(end));
    result.append(ellipsis);
    return result;
}

QString cut(QStringView text, qsizetype limit)
{
    const qsizetype end = PerceivedCharacters::prefixEnd(text, limit);
    if (end >= text.size())
        return text.toString();
    return text.left(end).toString() + ellipsis;
}

QString boundedMiddle(QStringView text, qsizetype limit)
{
    if (PerceivedCharacters::prefixEnd(text, limit) >= text.size())
        return line(text);
    const qsizetype headLimit = (limit + 1) / 2;
    const qsizetype headEnd = PerceivedCharacters::prefixEnd(text, headLimit);
    const qsizetype tailStart = std::max(headEnd, PerceivedCharacters::suffixStart(text, limit - headLimit));
    QString result;
    result.reserve(headEnd + 1 + (text.size() - tailStart));
    appendLine(result, text.left(headEnd));
    result.append(ellipsis);
    appendLine(result, text.mid(tailStart));
    return result;
}

} // namespace ShownText
