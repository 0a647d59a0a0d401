#pragma once

#include "app/online/suggestions/OnlineAIConfiguration.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class AccountAccessTokenProviding;
class IvraCredentialSource;
class QObject;

// Where the companion's turns go: the public endpoint of this build's host, or a local
// override that applies only while "PALLAMO_IVRA_DOGFOOD" is "1" (environment first, then
// the first configuration file that holds a pair).
struct IvraDogfoodConfiguration {
    QUrl endpoint; // path "/v1/ivra/turns"

    friend bool operator==(const IvraDogfoodConfiguration&, const IvraDogfoodConfiguration&) = default;

    static std::optional<IvraDogfoodConfiguration> localConfiguration(
        const OnlineAIConfiguration::Environment& environment);
    // https://<host>/v1/ivra/turns; none for a build without a public host.
    static std::optional<IvraDogfoodConfiguration> publicEndpoint(const QString& host);
    // The turn endpoint on the server a configured address names; https anywhere, plain
    // http only to a loopback host.
    static std::optional<QUrl> ivraEndpoint(const QString& text);
    // Whether the companion's configured address (the one `localConfiguration` would take) is
    // plain http to a host that is not this machine, which no turn is sent to.
    static bool namesPlainHttpHost(const OnlineAIConfiguration::Environment& environment);
};

namespace IvraEndpointRules {
inline const QString turnsPath = QStringLiteral("/v1/ivra/turns");
inline const QString plansPath = QStringLiteral("/v1/ivra/plans");
// "localhost", "127.0.0.1" or "::1", compared lower-cased.
bool isLoopbackHost(const QString& host);
} // namespace IvraEndpointRules

// The endpoint a turn goes to and the token it carries: the account's token only for https
// on the build's public host; any other endpoint gets the static token of the local
// configuration, or none.
struct IvraClientRoute {
    std::optional<QUrl> endpoint;
    std::shared_ptr<IvraCredentialSource> credentials;
    // No endpoint because the configured address is plain http to another machine.
    bool needsHttps = false;

    // `accountSignedIn` says whether the account has a session now (none: a provider counts).
    static IvraClientRoute resolve(const OnlineAIConfiguration::Environment& environment, const QString& publicHost,
        AccountAccessTokenProviding* account, QObject* mainThread, std::function<bool()> accountSignedIn = {});
    // An endpoint and a credential that can authenticate now.
    bool canAuthenticate() const;
    // Whether the endpoint is https on the public host.
    static bool carriesAccountToken(const QUrl& endpoint, const QString& publicHost);
};
