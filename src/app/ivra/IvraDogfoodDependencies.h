#pragma once

#include "app/ivra/IvraEndpointConfiguration.h"
#include "core/Calendar.h"
#include "core/ivra/IvraResponseValidator.h"
#include "core/ivra/IvraTurn.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class IvraCanonicalContextProviding;
class IvraCredentialSource;
class IvraQueryEvidenceProviding;
class IvraTurnContextRouting;

// Puts the companion's turn pipeline together. Stateless; what it builds lives as long as
// the adapter it returns (the runtime's), and the adapter's turns run on the turn worker.
namespace IvraDogfoodDependencies {

using Clock = std::function<QDateTime()>;
using MakeID = std::function<QUuid()>;

// The turn adapter of the runtime:
// - no configuration: every turn is routeUnavailable and nothing is sent;
// - a database file that opens read-only: query planning over a context source of its
//   own on that file (the connection is used only on the turn thread, closed with the
//   adapter);
// - no path, or a file that cannot be opened so: one contract turn with the free lens.
// Both paths send the calendar's zone identifier as the user's time zone. `now` and
// `makeRequestID` default to the current instant and a random UUID.
std::shared_ptr<IvraTurnAdapter> makeTurnAdapter(const std::optional<IvraDogfoodConfiguration>& configuration,
    std::shared_ptr<IvraCredentialSource> credentials, const std::optional<QString>& databasePath,
    const Calendar& calendar, std::shared_ptr<const IvraNavigationAvailability> navigation = nullptr,
    Clock now = {}, MakeID makeRequestID = {});

// The same over given context roles: with an evidence provider, query planning; else the
// contract adapter, whose lenses the router and provider fill when given.
std::shared_ptr<IvraTurnAdapter> makeTurnAdapter(const std::optional<IvraDogfoodConfiguration>& configuration,
    std::shared_ptr<IvraCredentialSource> credentials, const Calendar& calendar,
    std::shared_ptr<const IvraTurnContextRouting> contextRouter,
    std::shared_ptr<IvraCanonicalContextProviding> contextProvider,
    std::shared_ptr<IvraQueryEvidenceProviding> queryProvider,
    std::shared_ptr<const IvraNavigationAvailability> navigation = nullptr, Clock now = {}, MakeID makeRequestID = {});

} // namespace IvraDogfoodDependencies
