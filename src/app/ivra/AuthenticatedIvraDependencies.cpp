#include "app/ivra/AuthenticatedIvraDependencies.h"

#include "app/ivra/OnlineIvraAIClient.h"
#include "core/ivra/IvraContractTurnAdapter.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QCoreApplication>

namespace AuthenticatedIvraDependencies {

std::shared_ptr<IvraTurnAdapter> turnAdapter(const IvraClientRoute& route, const Calendar& calendar)
{
    if (!route.endpoint)
        return std::make_shared<UnavailableIvraTurnAdapter>();
    OnlineIvraAIClient::Configuration configuration;
    configuration.endpoint = route.endpoint;
    configuration.credentials = route.credentials;
    return std::make_shared<IvraContractTurnAdapter>(
        IvraContractRequestBuilder(IvraContextAssembler::standard(), QCoreApplication::applicationVersion(),
            QStringLiteral("zh-Hans"), calendar.timeZoneId(), [] { return QDateTime::currentDateTimeUtc(); },
            [] { return QUuid::createUuid(); }),
        std::make_shared<OnlineIvraAIClient>(std::move(configuration)));
}

std::unique_ptr<IvraRuntime> makeRuntime(std::shared_ptr<IvraSessionRepository> repository,
    const IvraClientRoute& route, const std::optional<QString>&, const Calendar& calendar)
{
    IvraRuntime::Dependencies dependencies;
    dependencies.repository = std::move(repository);
    dependencies.turnAdapter = turnAdapter(route, calendar);
    dependencies.hasRoute = route.endpoint.has_value();
    dependencies.suppressNextDailyReviewInvitation = false;
    return std::make_unique<IvraRuntime>(std::move(dependencies));
}

std::unique_ptr<IvraRuntime> runtime(AccountAccessTokenProviding* accountSession, QObject* mainThread,
    const std::optional<QString>& databasePath, const OnlineAIConfiguration::Environment& environment,
    const QString& publicHost)
{
    std::shared_ptr<IvraSessionRepository> repository;
    try {
        repository = std::make_shared<SQLiteZedeRiviRepository>(databasePath);
    } catch (...) {
        repository.reset();
    }
    const IvraClientRoute route = IvraClientRoute::resolve(environment, publicHost, accountSession, mainThread);
    return makeRuntime(std::move(repository), route, databasePath, Calendar::current());
}

} // namespace AuthenticatedIvraDependencies
