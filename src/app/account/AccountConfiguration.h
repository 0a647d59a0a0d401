#pragma once

#include "app/account/ClerkOAuthService.h"

#include <QString>
#include <QUrl>

#include <optional>

// Where the account side talks to, from the build's settings: the OAuth client, the
// provider's host (authorize, token and userinfo endpoints), the web site's host (the
// sign-in bridge page) and the account backend's host. Every address is https; a build
// without all four settings, or with one that is not a plain host, has no sign-in.
struct AccountConfiguration {
    ClerkOAuthConfiguration oauth;
    QUrl userInfoURL;
    QUrl bootstrapURL;

    static constexpr const char* redirectURI = "pallamo://auth/callback";

    static std::optional<AccountConfiguration> fromSettings(const QString& clientID,
        const QString& providerHost, const QString& webHost, const QString& backendHost);
    // The build's own settings, read once.
    static const std::optional<AccountConfiguration>& live();

    friend bool operator==(const AccountConfiguration&, const AccountConfiguration&) = default;
};
