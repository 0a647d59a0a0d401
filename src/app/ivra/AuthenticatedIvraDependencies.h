#pragma once

#include "app/ivra/IvraEndpointConfiguration.h"
#include "app/ivra/IvraRuntime.h"
#include "core/Calendar.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AccountAccessTokenProviding;
class QObject;

// The companion runtime of one signed-in window, put together from the database, the
// endpoint configuration and the account.
namespace AuthenticatedIvraDependencies {

// The runtime over `repository` (none: no storage) and the pipeline's turn adapter for
// `route`, reading its context from the file at `databasePath`.
std::unique_ptr<IvraRuntime> makeRuntime(std::shared_ptr<IvraSessionRepository> repository,
    const IvraClientRoute& route, const std::optional<QString>& databasePath, const Calendar& calendar);

// Opens the runtime's own connection on the database file (none when opening fails),
// resolves the route from the process's configuration and makes the runtime. Main thread.
// `accountSignedIn` says whether the account has a session now.
std::unique_ptr<IvraRuntime> runtime(AccountAccessTokenProviding* accountSession, QObject* mainThread,
    const std::optional<QString>& databasePath = std::nullopt,
    const OnlineAIConfiguration::Environment& environment = OnlineAIConfiguration::processEnvironment(),
    const QString& publicHost = OnlineAIConfiguration::builtInPublicHost(),
    std::function<bool()> accountSignedIn = {});

} // namespace AuthenticatedIvraDependencies
