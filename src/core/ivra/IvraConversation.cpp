#include "core/ivra/IvraConversation.h"

#include "core/ivra/IvraText.h"

#include "core/text/PerceivedCharacters.h"

QString IvraConversation::localTitle(const QString& text, qsizetype maximumLength)
{
    const QString joined = IvraText::joinedWords(text);
    if (joined.isEmpty())
        return QStringLiteral("新的对话");
    const qsizetype limit = std::max<qsizetype>(maximumLength, 0);
    if (IvraText::length(joined) <= limit)
        return joined;
    return PerceivedCharacters::prefix(joined, limit) + QChar(0x2026);
}
