#include "core/ivra/IvraText.h"

#include "core/text/PerceivedCharacters.h"

#include <limits>

namespace IvraText {

QString joinedWords(QStringView text)
{
    QString joined;
    joined.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        // Every white-space character lies in the basic plane; a surrogate is never one.
        if (!c.isSurrogate() && PerceivedCharacters::isWhiteSpace(c.unicode())) {
            pendingSpace = !joined.isEmpty();
            continue;
        }
        if (pendingSpace) {
            joined += QLatin1Char(' ');
            pendingSpace = false;
        }
        joined += c;
    }
    return joined;
}

QString normalized(QStringView text, qsizetype limit)
{
    return PerceivedCharacters::prefix(joinedWords(text), limit);
}

qsizetype length(QStringView text)
{
    return PerceivedCharacters::count(text);
}

std::optional<std::int64_t> decimalInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'+' || text[0] == u'-') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so the full range, minimum included, fits.
    std::int64_t value = 0;
    constexpr std::int64_t minimum = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (minimum + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        if (value == minimum)
            return std::nullopt;
        return -value;
    }
    return value;
}

} // namespace IvraText
