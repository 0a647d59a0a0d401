#include "app/ivra/AuthenticatedIvraDependencies.h"

#include "app/ivra/IvraDogfoodDependencies.h"
#include "persistence/SQLiteZedeRiviRepository.h"


namespace AuthenticatedIvraDependencies {

std::unique_ptr<IvraRuntime> makeRuntime(std::shared_ptr<IvraSessionRepository> repository,
    const IvraClientRoute& route, const std::optional<QString>& databasePath, const Calendar& calendar)
{
    IvraRuntime::Dependencies dependencies;
    dependencies.repository = std::move(repository);
    std::optional<IvraDogfoodConfiguration> configuration;
    if (route.endpoint)
        configuration = IvraDogfoodConfiguration { *route.endpoint };
    dependencies.turnAdapter
        = IvraDogfoodDependencies::makeTurnAdapter(configuration, route.credentials, databasePath, calendar);
    dependencies.hasRoute = route.endpoint.has_value();
    dependencies.routeNeedsHttps = route.needsHttps;
    dependencies.routeAuthenticates = [route] { return route.canAuthenticate(); };
    dependencies.suppressNextDailyReviewInvitation = false;
    return std::make_unique<IvraRuntime>(std::move(dependencies));
}

std::unique_ptr<IvraRuntime> runtime(AccountAccessTokenProviding* accountSession, QObject* mainThread,
    const std::optional<QString>& databasePath, const OnlineAIConfiguration::Environment& environment,
    const QString& publicHost, std::function<bool()> accountSignedIn)
{
    std::shared_ptr<IvraSessionRepository> repository;
    std::optional<QString> path = databasePath;
    try {
        auto opened = std::make_shared<SQLiteZedeRiviRepository>(databasePath);
        path = opened->filePath();
        repository = std::move(opened);
    } catch (...) {
        repository.reset();
    }
    const IvraClientRoute route = IvraClientRoute::resolve(environment, publicHost, accountSession, mainThread, std::move(accountSignedIn));
    return makeRuntime(std::move(repository), route, path, Calendar::current());
}

} // namespace AuthenticatedIvraDependencies
