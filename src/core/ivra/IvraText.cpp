#include "core/ivra/IvraText.h"

#include "core/text/PerceivedCharacters.h"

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

} // namespace IvraText
