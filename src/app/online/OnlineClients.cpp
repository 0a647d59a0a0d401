#include "app/online/OnlineClients.h"

#include "app/account/AccountHttp.h"
#include "app/account/AccountSessionController.h"
#include "app/online/reports/ReportClientTransport.h"
#include "app/online/suggestions/OnlineAIConfiguration.h"
#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"

#include <QStringList>

namespace {

template <typename Interface>
class ReportClient final : public Interface {
public:
    explicit ReportClient(std::unique_ptr<ReportClientTransport> transport)
        : m_transport(std::move(transport))
    {
    }
    const OnlineClientConfiguration& configuration() const override { return m_transport->configuration(); }
    const ReportClientTransport* transport() const override { return m_transport.get(); }

private:
    std::unique_ptr<ReportClientTransport> m_transport;
};

// None without an endpoint: a build without a host and nothing configured locally sends nothing.
std::unique_ptr<ReportClientTransport> reportTransport(
    const QStringList& components, const OnlineAIConfiguration::Environment& environment, const QString& host)
{
    const auto resolved = OnlineAIConfiguration::resolve(environment, host);
    if (!resolved || !resolved->configuration.endpointURL.isValid() || resolved->configuration.endpointURL.host().isEmpty())
        return nullptr;
    OnlineClientConfiguration configuration;
    configuration.endpointURL = OnlineClients::siblingEndpoint(resolved->configuration.endpointURL, components);
    configuration.bearerToken = resolved->configuration.bearerToken;
    configuration.timeout = ReportClientTransport::timeout;
    const bool carriesAccountToken = OnlineAIConfiguration::mayCarryAccountToken(*resolved, host)
        && configuration.endpointURL.scheme() == QLatin1String("https");
    ReportClientTransport::TokenSource tokens;
    if (carriesAccountToken)
        tokens = []() -> AccountAccessTokenProviding* { return &AccountSessionController::shared(); };
    return std::make_unique<ReportClientTransport>(std::move(configuration), std::move(tokens));
}

template <typename Interface>
std::shared_ptr<Interface> reportClient(
    const QStringList& components, const OnlineAIConfiguration::Environment& environment, const QString& host)
{
    auto transport = reportTransport(components, environment, host);
    if (!transport)
        return nullptr;
    return std::make_shared<ReportClient<Interface>>(std::move(transport));
}

const QStringList dailyComponents { QStringLiteral("daily-handoff"), QStringLiteral("reports") };
const QStringList weeklyComponents { QStringLiteral("weekly-feedback"), QStringLiteral("reports") };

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
    return makeDailyHandoffReportClient(
        OnlineAIConfiguration::processEnvironment(), OnlineAIConfiguration::builtInPublicHost());
}

std::shared_ptr<DailyHandoffReportClient> OnlineClients::makeDailyHandoffReportClient(
    const std::map<QString, QString>& environment, const QString& publicHost)
{
    return reportClient<DailyHandoffReportClient>(dailyComponents, environment, publicHost);
}

std::shared_ptr<WeeklyFeedbackReportClient> OnlineClients::makeWeeklyFeedbackReportClient()
{
    return makeWeeklyFeedbackReportClient(
        OnlineAIConfiguration::processEnvironment(), OnlineAIConfiguration::builtInPublicHost());
}

std::shared_ptr<WeeklyFeedbackReportClient> OnlineClients::makeWeeklyFeedbackReportClient(
    const std::map<QString, QString>& environment, const QString& publicHost)
{
    return reportClient<WeeklyFeedbackReportClient>(weeklyComponents, environment, publicHost);
}
