#include "app/online/OnlineClients.h"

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
    const QString configured = qEnvironmentVariable("PALLAMO_PUBLIC_ENDPOINT");
    const QUrl url(configured);
    if (!configured.isEmpty() && url.isValid() && url.scheme() == QLatin1String("https"))
        return url;
    return QUrl(QStringLiteral("https://pallamo.invalid/v1/time-block-descriptions"));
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

std::shared_ptr<OnlineTimeBlockSuggestionClient> OnlineClients::makeOnlineSuggestionClient()
{
    return std::make_shared<ConfiguredClient<OnlineTimeBlockSuggestionClient>>(
        OnlineClientConfiguration { publicEndpointURL(), std::nullopt, 150, false });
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
