#include "app/online/suggestions/OnlineAIConfiguration.h"

#include "app/online/suggestions/OnlineAIBuildValues.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringDecoder>

#include <sys/stat.h>
#include <unistd.h>

namespace OnlineAIConfiguration {

namespace {

std::optional<QString> lookup(const std::map<QString, QString>& values, const char* key)
{
    const auto found = values.find(QString::fromLatin1(key));
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

QString expandHome(const QString& path, const Environment& environment)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const auto home = lookup(environment, "HOME");
    return home ? *home + path.mid(1) : path;
}

struct FileState {
    bool exists = false;
    bool ownedByUser = false;
    bool privateToUser = false;
};

FileState stateOf(const QString& path)
{
    struct stat info { };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    const bool owned = info.st_uid == ::geteuid();
    return { true, owned, owned && (info.st_mode & (S_IRGRP | S_IROTH)) == 0 };
}

std::optional<QString> readUtf8(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

QString stripQuotes(QString text)
{
    const auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
    while (!text.isEmpty() && isQuote(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isQuote(text.back()))
        text.chop(1);
    return text;
}

Environment processEnvironment()
{
    Environment environment;
    const QProcessEnvironment process = QProcessEnvironment::systemEnvironment();
    for (const QString& key : process.keys())
        environment[key] = process.value(key);
    return environment;
}

std::optional<QString> firstNonEmpty(std::initializer_list<std::optional<QString>> candidates)
{
    for (const auto& candidate : candidates) {
        if (candidate && !candidate->trimmed().isEmpty())
            return candidate->trimmed();
    }
    return std::nullopt;
}

std::map<QString, QString> parseEnv(const QString& text)
{
    std::map<QString, QString> values;
    static const QRegularExpression lineBreaks(
        QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString& rawLine : text.split(lineBreaks)) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = stripQuotes(line.mid(equals + 1).trimmed());
        if (!key.isEmpty() && !value.isEmpty())
            values[key] = value;
    }
    return values;
}

std::vector<QString> configurationFileCandidates(const Environment& environment)
{
    std::vector<QString> candidates;
    if (const auto named = lookup(environment, "PALLAMO_AI_CONFIG_FILE"))
        candidates.push_back(*named);
    const auto home = lookup(environment, "HOME");
    const auto dataHome = lookup(environment, "XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (dataHome && dataHome->startsWith(QLatin1Char('/')))
        candidates.push_back(*dataHome + QStringLiteral("/Pallamo/pallamo-ai.env"));
    else if (home)
        candidates.push_back(*home + QStringLiteral("/.local/share/Pallamo/pallamo-ai.env"));
    if (home)
        candidates.push_back(*home + QStringLiteral("/.pallamo-ai.env"));
    return candidates;
}

FileValues configurationFileValues(const Environment& environment)
{
    for (const QString& candidate : configurationFileCandidates(environment)) {
        const QString path = expandHome(candidate, environment);
        const FileState state = stateOf(path);
        // Another user's file could point us at their server: skip it.
        if (!state.exists || !state.ownedByUser)
            continue;
        const auto text = readUtf8(path);
        if (!text)
            continue;
        auto values = parseEnv(*text);
        if (!values.empty())
            return { std::move(values), state.privateToUser };
    }
    return {};
}

std::optional<QString> tokenFromFile(const std::optional<QString>& path, const Environment& environment)
{
    if (!path || path->trimmed().isEmpty())
        return std::nullopt;
    const QString expanded = expandHome(*path, environment);
    if (!stateOf(expanded).privateToUser)
        return std::nullopt;
    const auto text = readUtf8(expanded);
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<QUrl> endpointURL(const std::optional<QString>& candidate, bool hasToken)
{
    if (!candidate || candidate->trimmed().isEmpty()) {
        if (hasToken)
            return QUrl(QStringLiteral("http://127.0.0.1:8787") + suggestionPath);
        return std::nullopt;
    }
    QString text = stripQuotes(candidate->trimmed());
    if (text.isEmpty())
        return std::nullopt;
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    if (!text.endsWith(suggestionPath))
        text += suggestionPath;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<OnlineClientConfiguration> localConfiguration(const Environment& environment)
{
    const FileValues file = configurationFileValues(environment);
    const auto endpoint = firstNonEmpty(
        { lookup(environment, "PALLAMO_AI_SUGGESTION_URL"), lookup(environment, "PALLAMO_AI_ENDPOINT"),
            lookup(file.values, "PALLAMO_AI_SUGGESTION_URL"), lookup(file.values, "PALLAMO_AI_ENDPOINT") });
    // A literal token in a file others can read is no secret any more: it does not count.
    const auto token = firstNonEmpty({ lookup(environment, "PALLAMO_AI_TOKEN"),
        tokenFromFile(lookup(environment, "PALLAMO_AI_TOKEN_FILE"), environment),
        file.private_ ? lookup(file.values, "PALLAMO_AI_TOKEN") : std::nullopt,
        tokenFromFile(lookup(file.values, "PALLAMO_AI_TOKEN_FILE"), environment) });
    const auto url = endpointURL(endpoint, token.has_value());
    if (!url)
        return std::nullopt;
    return OnlineClientConfiguration { *url, token, descriptionTimeout, false };
}

QString builtInPublicHost() { return QString::fromUtf8(PALLAMO_PUBLIC_AI_HOST).trimmed(); }

std::optional<QUrl> publicEndpointURL(const QString& host)
{
    if (host.trimmed().isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host.trimmed(), QUrl::StrictMode);
    url.setPath(suggestionPath);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<Resolved> resolve(const Environment& environment, const QString& publicHost)
{
    if (auto local = localConfiguration(environment))
        return Resolved { std::move(*local), false };
    if (const auto url = publicEndpointURL(publicHost))
        return Resolved { OnlineClientConfiguration { *url, std::nullopt, descriptionTimeout, false }, true };
    return std::nullopt;
}

bool mayCarryAccountToken(const Resolved& resolved, const QString& publicHost)
{
    const QUrl& url = resolved.configuration.endpointURL;
    return resolved.builtInPublicEndpoint && !publicHost.trimmed().isEmpty()
        && url.scheme() == QLatin1String("https")
        && url.host().compare(publicHost.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace OnlineAIConfiguration

QString OnlineTimeBlockSuggestionError::code() const
{
    switch (kind) {
    case Kind::httpStatus:
        return QStringLiteral("online_ai_http_") + QString::number(status);
    case Kind::contentRejected:
        return QStringLiteral("online_ai_content_rejected_") + reason;
    case Kind::noSuggestion:
        return QStringLiteral("online_ai_no_suggestion_") + reason;
    case Kind::invalidResponse:
        return QStringLiteral("online_ai_invalid_response_") + reason;
    case Kind::requestFailed:
        return QStringLiteral("online_ai_request_failed_") + reason;
    case Kind::notConfigured:
        return QStringLiteral("online_ai_not_configured");
    case Kind::credentialUnavailable:
        return QStringLiteral("online_ai_credential_unavailable");
    case Kind::invalidEndpoint:
        return QStringLiteral("online_ai_invalid_endpoint");
    case Kind::insufficientEvidence:
        return QStringLiteral("online_ai_insufficient_specific_evidence");
    case Kind::cancelled:
        return QStringLiteral("online_ai_cancelled");
    }
    return {};
}

bool OnlineTimeBlockSuggestionError::isRetryable() const
{
    if (kind == Kind::requestFailed)
        return true;
    if (kind != Kind::httpStatus)
        return false;
    return status == 408 || status == 425 || status == 429 || (status >= 500 && status <= 599);
}
