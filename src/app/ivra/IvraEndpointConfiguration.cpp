#include "app/ivra/IvraEndpointConfiguration.h"

#include "app/ivra/IvraCredentialSource.h"

namespace {

std::optional<QString> lookup(const std::map<QString, QString>& values, const char* key)
{
    const auto found = values.find(QString::fromLatin1(key));
    if (found == values.end())
        return std::nullopt;
    return found->second;
}

} // namespace

bool IvraEndpointRules::isLoopbackHost(const QString& host)
{
    const QString lowered = host.toLower();
    return lowered == QLatin1String("localhost") || lowered == QLatin1String("127.0.0.1")
        || lowered == QLatin1String("::1");
}

std::optional<QUrl> IvraDogfoodConfiguration::ivraEndpoint(const QString& text)
{
    const QString trimmed = OnlineAIConfiguration::stripQuotes(text.trimmed());
    if (trimmed.isEmpty())
        return std::nullopt;
    QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.hasQuery() || url.hasFragment() || !url.userName().isEmpty() || !url.password().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host().toLower();
    if (scheme.isEmpty() || host.isEmpty())
        return std::nullopt;
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && IvraEndpointRules::isLoopbackHost(host)))
        return std::nullopt;
    url.setPath(IvraEndpointRules::turnsPath);
    url.setQuery(QString());
    url.setFragment(QString());
    if (!url.isValid() || url.path() != IvraEndpointRules::turnsPath)
        return std::nullopt;
    return url;
}

namespace {

// The address the companion's local configuration names, when it applies.
std::optional<QString> configuredText(const OnlineAIConfiguration::Environment& environment)
{
    const auto file = OnlineAIConfiguration::configurationFileValues(environment).values;
    const auto toggle = OnlineAIConfiguration::firstNonEmpty(
        { lookup(environment, "PALLAMO_IVRA_DOGFOOD"), lookup(file, "PALLAMO_IVRA_DOGFOOD") });
    if (!toggle || *toggle != QLatin1String("1"))
        return std::nullopt;
    // The first text given decides, even when it cannot be used.
    return OnlineAIConfiguration::firstNonEmpty(
        { lookup(environment, "PALLAMO_AI_SUGGESTION_URL"), lookup(environment, "PALLAMO_AI_ENDPOINT"),
            lookup(file, "PALLAMO_AI_SUGGESTION_URL"), lookup(file, "PALLAMO_AI_ENDPOINT") });
}

} // namespace

bool IvraDogfoodConfiguration::namesPlainHttpHost(const OnlineAIConfiguration::Environment& environment)
{
    const auto text = configuredText(environment);
    if (!text)
        return false;
    const QUrl url(OnlineAIConfiguration::stripQuotes(text->trimmed()), QUrl::StrictMode);
    return url.isValid() && url.scheme().toLower() == QLatin1String("http") && !url.host().isEmpty()
        && !IvraEndpointRules::isLoopbackHost(url.host());
}

std::optional<IvraDogfoodConfiguration> IvraDogfoodConfiguration::localConfiguration(
    const OnlineAIConfiguration::Environment& environment)
{
    const auto text = configuredText(environment);
    if (!text)
        return std::nullopt;
    if (const auto endpoint = ivraEndpoint(*text))
        return IvraDogfoodConfiguration { *endpoint };
    return std::nullopt;
}

std::optional<IvraDogfoodConfiguration> IvraDogfoodConfiguration::publicEndpoint(const QString& host)
{
    if (host.trimmed().isEmpty())
        return std::nullopt;
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(host.trimmed(), QUrl::StrictMode);
    url.setPath(IvraEndpointRules::turnsPath);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return IvraDogfoodConfiguration { url };
}

bool IvraClientRoute::carriesAccountToken(const QUrl& endpoint, const QString& publicHost)
{
    return !publicHost.trimmed().isEmpty() && endpoint.scheme() == QLatin1String("https")
        && endpoint.host().compare(publicHost.trimmed(), Qt::CaseInsensitive) == 0;
}

bool IvraClientRoute::canAuthenticate() const
{
    return endpoint && credentials && credentials->canAuthenticate();
}

IvraClientRoute IvraClientRoute::resolve(const OnlineAIConfiguration::Environment& environment,
    const QString& publicHost, AccountAccessTokenProviding* account, QObject* mainThread,
    std::function<bool()> accountSignedIn)
{
    IvraClientRoute route;
    auto configuration = IvraDogfoodConfiguration::localConfiguration(environment);
    if (!configuration)
        configuration = IvraDogfoodConfiguration::publicEndpoint(publicHost);
    if (!configuration) {
        route.needsHttps = IvraDogfoodConfiguration::namesPlainHttpHost(environment);
        return route;
    }
    route.endpoint = configuration->endpoint;
    if (carriesAccountToken(configuration->endpoint, publicHost)) {
        if (account)
            route.credentials = std::make_shared<AccountIvraCredentialSource>(account, mainThread, std::move(accountSignedIn));
    } else if (const auto local = OnlineAIConfiguration::localConfiguration(environment); local && local->bearerToken) {
        route.credentials = std::make_shared<StaticIvraCredentialSource>(*local->bearerToken);
    }
    return route;
}
