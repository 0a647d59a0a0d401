#include "app/ivra/IvraDogfoodDependencies.h"

#include "app/ivra/OnlineIvraAIClient.h"
#include "core/ivra/IvraContractTurnAdapter.h"
#include "core/ivra/IvraQueryPlanningTurnAdapter.h"
#include "core/ivra/RepositoryIvraContextSource.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(ivraWiring, "pallamo.ivra.wiring")

const QString appVersion = QStringLiteral("0.2.1");
const QString locale = QStringLiteral("zh-Hans");

} // namespace

namespace IvraDogfoodDependencies {

std::shared_ptr<IvraTurnAdapter> makeTurnAdapter(const std::optional<IvraDogfoodConfiguration>& configuration,
    std::shared_ptr<IvraCredentialSource> credentials, const Calendar& calendar,
    std::shared_ptr<const IvraTurnContextRouting> contextRouter,
    std::shared_ptr<IvraCanonicalContextProviding> contextProvider,
    std::shared_ptr<IvraQueryEvidenceProviding> queryProvider,
    std::shared_ptr<const IvraNavigationAvailability> navigation, Clock now, MakeID makeRequestID)
{
    if (!configuration)
        return std::make_shared<UnavailableIvraTurnAdapter>();
    if (!now)
        now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!makeRequestID)
        makeRequestID = [] { return QUuid::createUuid(); };
    if (!navigation)
        navigation = std::make_shared<IvraDogfoodNavigationAvailability>();

    OnlineIvraAIClient::Configuration client;
    client.endpoint = configuration->endpoint;
    client.credentials = std::move(credentials);
    client.timeout = 30;
    auto online = std::make_shared<OnlineIvraAIClient>(std::move(client));
    const IvraResponseValidator validator { IvraNavigationResolver(navigation) };
    // Both paths name the user's own zone.
    const QString timezone = calendar.timeZoneId();

    if (queryProvider) {
        IvraPlanningRequestBuilder planning(locale, timezone, now, makeRequestID);
        return std::make_shared<IvraQueryPlanningTurnAdapter>(
            IvraV3RequestBuilder(std::move(planning), appVersion, locale, timezone),
            IvraQueryResolver(queryProvider, calendar), IvraEvidenceGateway(queryProvider), std::move(online),
            validator, now);
    }
    IvraContractRequestBuilder builder(IvraContextAssembler::standard(std::move(contextProvider), std::move(contextRouter)),
        appVersion, locale, timezone, now, makeRequestID);
    return std::make_shared<IvraContractTurnAdapter>(std::move(builder), std::move(online), validator);
}

std::shared_ptr<IvraTurnAdapter> makeTurnAdapter(const std::optional<IvraDogfoodConfiguration>& configuration,
    std::shared_ptr<IvraCredentialSource> credentials, const std::optional<QString>& databasePath,
    const Calendar& calendar, std::shared_ptr<const IvraNavigationAvailability> navigation, Clock now,
    MakeID makeRequestID)
{
    std::shared_ptr<RepositoryIvraContextSource> source;
    if (configuration && databasePath && !databasePath->isEmpty()) {
        try {
            // A connection of the turn thread's own: the runtime's stays on the main thread.
            auto store = std::make_shared<SQLiteZedeRiviRepository>(SQLiteZedeRiviRepository::ReadOnly { *databasePath });
            source = std::make_shared<RepositoryIvraContextSource>(IvraContextRepository::of(std::move(store)), calendar);
        } catch (...) {
            qCInfo(ivraWiring) << "context store unavailable; turns carry no local context";
        }
    }
    return makeTurnAdapter(configuration, std::move(credentials), calendar, nullptr, nullptr, std::move(source),
        std::move(navigation), std::move(now), std::move(makeRequestID));
}

} // namespace IvraDogfoodDependencies
