#include "app/online/OnlineClients.h"

#include "app/account/AccountHttp.h"
#include "app/account/AccountSessionController.h"
#include "app/online/suggestions/OnlineAIConfiguration.h"
#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"

#include <QStringList>

namespace {

template <typename Interface>
class ConfiguredClient final : public Interface {
public:
    explicit ConfiguredClient(OnlineClientConfiguration configuration)
        : m_configuration(std::move(configuration))
    {
    }
    const OnlineClientConfiguration& configuration() const override { return m_configuration; }

private:
    OnlineClientConfiguration m_configuration;
};

} // namespace

QUrl OnlineClients::publicEndpointURL()
{
    return OnlineAIConfiguration::publicEndpointURL(OnlineAIConfiguration::builtInPublicHost()).value_or(QUrl());
}

QUrl OnlineClients::siblingEndpoint(const QUrl& endpoint, const QStringList& components)
{
    QUrl url = endpoint;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    path = slash >= 0 ? path.left(slash) : QString();
    for (const auto& component : components)
        path += QLatin1Char('/') + component;
    url.setPath(path);
    return url;
}

std::shared_ptr<OnlineTimeBlockDescriptionClient> OnlineClients::makeOnlineSuggestionClient(
    std::shared_ptr<DescriptionGenerationTraceStore> traces)
{
    const QString host = OnlineAIConfiguration::builtInPublicHost();
    const auto resolved = OnlineAIConfiguration::resolve(OnlineAIConfiguration::processEnvironment(), host);
    if (!resolved)
        return nullptr;
    // The account's token goes only to the built-in public endpoint; the account controller
    // is not even made for another.
    AccountAccessTokenProviding* tokens = OnlineAIConfiguration::mayCarryAccountToken(*resolved, host)
        ? &AccountSessionController::shared()
        : nullptr;
    auto client = std::make_shared<OnlineTimeBlockDescriptionClient>(resolved->configuration,
        &AccountHttp::sharedManager(), OnlineTimeBlockSuggestionRetryPolicy::standard(), tokens);
    if (resolved->configuration.founderDiagnosticsEnabled)
        client->setTraceStore(std::move(traces));
    return client;
}

std::shared_ptr<DailyHandoffReportClient> OnlineClients::makeDailyHandoffReportClient()
{
    return std::make_shared<ConfiguredClient<DailyHandoffReportClient>>(OnlineClientConfiguration {
        siblingEndpoint(publicEndpointURL(), { QStringLiteral("daily-handoff"), QStringLiteral("reports") }),
        std::nullopt, 45, false });
}

std::shared_ptr<WeeklyFeedbackReportClient> OnlineClients::makeWeeklyFeedbackReportClient()
{
    return std::make_shared<ConfiguredClient<WeeklyFeedbackReportClient>>(OnlineClientConfiguration {
        siblingEndpoint(publicEndpointURL(), { QStringLiteral("weekly-feedback"), QStringLiteral("reports") }),
        std::nullopt, 45, false });
}
