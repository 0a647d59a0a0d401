#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// Where updates come from and the key that signs them. Both must be present and sound,
// or updates count as not configured.
struct AppUpdateConfiguration {
    // The build's information entries that carry the two settings.
    static constexpr const char* feedURLKey = "PallamoUpdateFeedURL";
    static constexpr const char* publicKeyKey = "PallamoUpdatePublicEDKey";

    QUrl feedURL;
    QString publicKey; // base64 of a 32-byte EdDSA key, exactly as read

    // Nothing unless the feed is an https address with a host and the key is text that
    // decodes as strict base64 to exactly 32 bytes.
    static std::optional<AppUpdateConfiguration> fromInfo(const QVariantMap& info);

    friend bool operator==(const AppUpdateConfiguration&, const AppUpdateConfiguration&) = default;
};
