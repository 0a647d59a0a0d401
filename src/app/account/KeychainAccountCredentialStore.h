#pragma once

#include "app/account/AccountServices.h"
#include "platform/linux/keychain/SecretServiceItem.h"

// The refresh token in the user's Secret Service as UTF-8 bytes. A missing entry is none;
// a failure carries the service's code; an entry whose data is empty or not UTF-8 fails
// with code 0 rather than giving an empty token.
class KeychainAccountCredentialStore : public AccountCredentialStoring {
public:
    static constexpr const char* liveService = "com.rostelm.keltari.clerk";
    static constexpr const char* liveAccount = "refresh-token";

    KeychainAccountCredentialStore(QString service = QString::fromLatin1(liveService),
        QString account = QString::fromLatin1(liveAccount));

    void loadRefreshToken(AccountCallback<std::optional<QString>> done) override;
    void saveRefreshToken(const QString& token, AccountCallback<AccountNothing> done) override;
    void deleteRefreshToken(AccountCallback<AccountNothing> done) override;

    // The token in the stored data, or none when the data is empty or not UTF-8.
    static std::optional<QString> decodedToken(const QByteArray& data);

private:
    SecretServiceItem m_item;
};
