#include "core/ivra/IvraPrivacyBoundary.h"

#include "core/ivra/IvraContractRecords.h"
#include "core/text/PerceivedCharacters.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <vector>

namespace IvraPrivacyBoundary {

namespace {

constexpr std::array forbidden { "http://", "https://", "www.", "bearer ", "api_key", "api-key", "token=",
    "access_token", "refresh_token" };

// Without Unicode properties \b and the classes are ASCII, which is what the check is about.
const QRegularExpression& uuidPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\b"));
    return pattern;
}

const QRegularExpression& domainPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\b[a-z0-9][a-z0-9-]*\\.[a-z]{2,}(?:\\.[a-z]{2,})?\\b"));
    return pattern;
}

bool isSpace(QChar c)
{
    return !c.isSurrogate() && PerceivedCharacters::isWhiteSpace(c.unicode());
}

} // namespace

bool passes(QStringView text)
{
    // Every marker but "bearer " and both patterns need one of these characters, which
    // lower-casing neither makes nor removes: without them only "bearer " is left to find.
    const bool punctuated = std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == '.' || u == ':' || u == '_' || u == '-' || u == '=';
    });
    if (!punctuated)
        return !text.contains(QLatin1String("bearer "), Qt::CaseInsensitive);
    const QString lowered = text.toString().toLower();
    for (const char* needle : forbidden) {
        if (lowered.contains(QLatin1String(needle)))
            return false;
    }
    return !uuidPattern().match(lowered).hasMatch() && !domainPattern().match(lowered).hasMatch();
}

void validate(QStringView text)
{
    if (!passes(text))
        throw IvraContractFailure(IvraContractError::invalidProjection);
}

QString redacted(const QString& text)
{
    if (passes(text))
        return text;
    // Alternating runs: white space kept as it is, words checked one by one.
    struct Run {
        QString text;
        bool isWord = false;
    };
    std::vector<Run> runs;
    for (const QChar c : text) {
        const bool word = !isSpace(c);
        if (runs.empty() || runs.back().isWord != word)
            runs.push_back({ {}, word });
        runs.back().text += c;
    }
    bool hideNext = false;
    for (Run& run : runs) {
        if (!run.isWord)
            continue;
        const bool bearer = run.text.compare(QLatin1String("bearer"), Qt::CaseInsensitive) == 0;
        if (hideNext || bearer || !passes(run.text))
            run.text = redactedWord;
        hideNext = bearer;
    }
    QString result;
    result.reserve(text.size());
    for (const Run& run : runs)
        result += run.text;
    return passes(result) ? result : redactedWord;
}

} // namespace IvraPrivacyBoundary
