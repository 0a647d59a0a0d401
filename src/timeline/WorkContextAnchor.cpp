#include "timeline/WorkContextAnchor.h"

#include "core/recognition/EventLabelAppCatalog.h"


namespace TimeBlockDraftGenerator {

namespace {

bool isMark(char32_t c)
{
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
}

bool isLetterOrMark(char32_t c) { return QChar::isLetter(c) || isMark(c); }

bool isAlphanumeric(char32_t c) { return QChar::isLetterOrNumber(c) || isMark(c); }

// Appends one code point without building a string for it.
void appendCodePoint(QString& text, char32_t c)
{
    if (QChar::requiresSurrogates(c)) {
        text.append(QChar(QChar::highSurrogate(c)));
        text.append(QChar(QChar::lowSurrogate(c)));
    } else {
        text.append(QChar(static_cast<char16_t>(c)));
    }
}

// Case and diacritic folding: decomposed, marks dropped, case folded.
QString folded(const QString& text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString result;
    result.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        if (!isMark(c))
            appendCodePoint(result, c);
    }
    return result.toCaseFolded();
}

std::optional<QString> anchorOfTitle(
    const QString& text, const std::vector<Theme>& themes, const QSet<QString>& applicationTokens)
{
    const QString foldedText = folded(text);
    for (const Theme& theme : themes) {
        const QString name = theme.name.trimmed();
        if (name.size() < 2)
            continue;
        if (foldedText.contains(name, Qt::CaseInsensitive))
            return QStringLiteral("project:") + theme.id.toString(QUuid::WithoutBraces).toLower();
    }
    const QSet<QString>& generic = genericContextTokens();
    for (const QString& token : materialTokens(text)) {
        if (!applicationTokens.contains(token) && !generic.contains(token))
            return QStringLiteral("title:") + token;
    }
    return std::nullopt;
}

} // namespace

QStringList materialTokens(const QString& text)
{
    QStringList tokens;
    QString piece;
    bool hasLetter = false;
    bool hasNonAscii = false;
    qsizetype length = 0;
    const auto flush = [&] {
        if (!piece.isEmpty() && hasLetter && (length >= 3 || hasNonAscii))
            tokens.append(piece);
        piece.clear();
        hasLetter = hasNonAscii = false;
        length = 0;
    };
    const QString lower = text.toLower();
    for (const char32_t c : lower.toUcs4()) {
        if (!isAlphanumeric(c)) {
            flush();
            continue;
        }
        appendCodePoint(piece, c);
        ++length;
        hasLetter = hasLetter || isLetterOrMark(c);
        hasNonAscii = hasNonAscii || c >= 128;
    }
    flush();
    return tokens;
}

const QSet<QString>& genericContextTokens()
{
    // "cpp" is the language of our own sources, which fills the titles of the developers'
    // own editor and build windows.
    static const QSet<QString> tokens { "app", "application", "browser", "dashboard", "document", "editor",
        "file", "finder", "home", "main", "new", "page", "project", "quick", "search", "settings",
        "spotlight", "system", "tab", "untitled", "view", "window", "workspace", "the", "and", "for", "with",
        "from", "into", "using", "design", "prototype", "exploration", "architecture", "collaboration",
        "implementation", "research", "writing", "coding", "development", "planning", "communication",
        "meeting", "admin", "marketing", "entertainment", "personal", "package", "test", "tests", "lookup",
        "notch", "cpp" };
    return tokens;
}

const QSet<QString>& genericHostPrefixes()
{
    static const QSet<QString> prefixes { "www", "app", "apps", "docs", "developer", "mail", "search",
        "support", "help" };
    return prefixes;
}

std::optional<QString> workContextAnchor(const CapturedActivityEvent& event, const std::vector<Theme>& themes)
{
    if (EventLabelAppCatalog::isTimeAwareness(event.appName, event.bundleId))
        return std::nullopt;
    const QStringList appTokens = materialTokens(event.appName.value_or(QString()));
    const QSet<QString> applicationTokens(appTokens.begin(), appTokens.end());
    for (const auto* title : { &event.windowTitle, &event.browserTitle }) {
        if (!*title)
            continue;
        if (auto anchor = anchorOfTitle(**title, themes, applicationTokens))
            return anchor;
    }
    if (event.url) {
        const QString host = event.url->host().toLower();
        const QStringList parts = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (parts.size() > 2 && !genericHostPrefixes().contains(parts.front()))
            return QStringLiteral("host:") + host;
    }
    return std::nullopt;
}

} // namespace TimeBlockDraftGenerator
