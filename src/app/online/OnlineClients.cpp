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

std::unique_ptr<ReportClientTransport> reportTransport(const QStringList& components)
{
    const QString host = OnlineAIConfiguration::builtInPublicHost();
    const auto resolved = OnlineAIConfiguration::resolve(OnlineAIConfiguration::processEnvironment(), host);
    OnlineClientConfiguration configuration;
    configuration.endpointURL = OnlineClients::siblingEndpoint(
        resolved ? resolved->configuration.endpointURL : OnlineClients::publicEndpointURL(), components);
    configuration.bearerToken = resolved ? resolved->configuration.bearerToken : std::nullopt;
    configuration.timeout = ReportClientTransport::timeout;
    const bool carriesAccountToken = resolved && OnlineAIConfiguration::mayCarryAccountToken(*resolved, host)
        && configuration.endpointURL.scheme() == QLatin1String("https");
    ReportClientTransport::TokenSource tokens;
    if (carriesAccountToken)
        tokens = []() -> AccountAccessTokenProviding* { return &AccountSessionController::shared(); };
    return std::make_unique<ReportClientTransport>(std::move(configuration), std::move(tokens));
}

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
    return std::make_shared<ReportClient<DailyHandoffReportClient>>(
        reportTransport({ QStringLiteral("daily-handoff"), QStringLiteral("reports") }));
}

std::shared_ptr<WeeklyFeedbackReportClient> OnlineClients::makeWeeklyFeedbackReportClient()
{
    return std::make_shared<ReportClient<WeeklyFeedbackReportClient>>(
        reportTransport({ QStringLiteral("weekly-feedback"), QStringLiteral("reports") }));
}
