#include "timeline/evidence/TitleClues.h"

#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <array>

namespace TimeBlockEvidenceProjector {

namespace {

bool isTrimmable(QChar c)
{
    return c.isSpace();
}

QString trimmed(const QString& text)
{
    return text.trimmed();
}

// Locale-independent Unicode lower case.
QString lower(const QString& text)
{
    return text.toLower();
}

QString withoutWhiteSpace(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isTrimmable(c))
            result.append(c);
    }
    return result;
}

bool isGenericClue(const QString& lowered)
{
    static const std::array<QString, 6> generic {
        QStringLiteral("new conversation"),
        QStringLiteral("new tab"),
        QStringLiteral("untitled"),
        QStringLiteral("新对话"),
        QStringLiteral("新标签页"),
        QStringLiteral("未命名"),
    };
    return std::find(generic.begin(), generic.end(), lowered) != generic.end();
}

const std::vector<QRegularExpression>& credentialPatterns()
{
    static const std::vector<QRegularExpression> patterns = [] {
        const auto options = QRegularExpression::UseUnicodePropertiesOption;
        return std::vector<QRegularExpression> {
            QRegularExpression(
                QStringLiteral(R"((?i)\b(token|secret|api[_-]?key|password|passwd|authorization|bearer)\b\s*[:=])"),
                options),
            QRegularExpression(QStringLiteral(R"((?i)\bsk-[A-Za-z0-9_-]{8,})"), options),
            QRegularExpression(QStringLiteral("密码")),
            QRegularExpression(QStringLiteral("密钥")),
            QRegularExpression(QStringLiteral("令牌")),
        };
    }();
    return patterns;
}

} // namespace

std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString value = trimmed(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> texts)
{
    for (const auto& text : texts) {
        if (auto value = nonEmpty(text))
            return value;
    }
    return std::nullopt;
}

qsizetype graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

QString graphemePrefix(const QString& text, qsizetype count)
{
    if (count <= 0)
        return {};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while (seen < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            return text;
        position = next;
        ++seen;
    }
    return text.left(position);
}

bool isWindowChrome(const QString& title, const QString& appName)
{
    const QString app = withoutWhiteSpace(lower(appName));
    if (app.isEmpty())
        return false;
    const QString normalisedTitle = withoutWhiteSpace(lower(title));
    // The suffixes lose their own spaces in the same normalisation.
    for (const QString& suffix :
        { QStringLiteral("(window)"), QStringLiteral("(窗口)"), QStringLiteral("（窗口）") }) {
        if (normalisedTitle == app + suffix)
            return true;
    }
    return false;
}

bool containsCredentialLikeText(const QString& text)
{
    for (const QRegularExpression& pattern : credentialPatterns()) {
        if (pattern.match(text).hasMatch())
            return true;
    }
    return false;
}

std::optional<QString> sanitizedTitleClue(const QString& title, const QString& appName)
{
    QString clue = trimmed(title);
    if (clue.isEmpty())
        return std::nullopt;
    const QString app = trimmed(appName);
    if (!app.isEmpty()) {
        const QString prefix = lower(app) + QLatin1Char(':');
        if (lower(clue).startsWith(prefix)) {
            // Drop as many characters as the prefix has; lower-casing may change lengths,
            // so count in the title's own grapheme clusters.
            const qsizetype dropped = graphemeCount(app) + 1;
            clue = trimmed(clue.mid(graphemePrefix(clue, dropped).size()));
        }
    }
    if (graphemeCount(clue) < 3)
        return std::nullopt;
    if (lower(clue) == lower(app))
        return std::nullopt;
    if (isWindowChrome(clue, app))
        return std::nullopt;
    const QString lowered = lower(clue);
    if (isGenericClue(lowered))
        return std::nullopt;
    if (lowered.contains(QStringLiteral("://")) || lowered.startsWith(QStringLiteral("www.")))
        return std::nullopt;
    if (containsCredentialLikeText(clue))
        return std::nullopt;
    return graphemePrefix(clue, 80);
}

std::vector<TimeBlockSuggestionPayload::EvidenceSummary> titleClueEvidence(const std::vector<TitleUsage>& titles)
{
    std::vector<TimeBlockSuggestionPayload::EvidenceSummary> lines;
    for (const TitleUsage& usage : titles) {
        if (lines.size() == 3)
            break;
        if (usage.duration < 30)
            continue;
        const auto clue = sanitizedTitleClue(usage.title, usage.appName);
        if (!clue)
            continue;
        lines.push_back({ EvidenceKind::windowTitle, *clue, usage.appName, usage.duration, std::nullopt,
            std::nullopt, usage.sampleCount });
    }
    return lines;
}

QString evidenceKey(const TimeBlockSuggestionPayload::EvidenceSummary& line)
{
    const QString kind = Json::enumName(line.kind);
    if (line.kind == EvidenceKind::app)
        return kind + QLatin1Char('|') + lower(trimmed(line.title));
    return kind + QLatin1Char('|') + line.title + QLatin1Char('|') + line.appBundleId.value_or(QString())
        + QLatin1Char('|') + line.urlDomain.value_or(QString());
}

} // namespace TimeBlockEvidenceProjector
