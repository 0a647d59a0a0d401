#pragma once

#include "app/account/AccountServices.h"

#include <QUrl>

class QNetworkAccessManager;

// Reads the signed-in user's e-mail address from the provider's userinfo endpoint.
class URLSessionAccountProfileClient : public AccountProfileServing {
public:
    static constexpr int deadlineMilliseconds = 60000;

    URLSessionAccountProfileClient(
        QUrl endpoint, QNetworkAccessManager& session, int deadline = deadlineMilliseconds);
    void loadProfile(const QString& accessToken, AccountCallback<AccountProfile> done) override;

    static AccountResult<AccountProfile> decodeResponse(const QByteArray& body);

private:
    QUrl m_endpoint;
    QNetworkAccessManager& m_session;
    int m_deadline;
};

// Asks the account backend which account an access token belongs to.
class URLSessionAccountBootstrapClient : public AccountBootstrapServing {
public:
    static constexpr int deadlineMilliseconds = 10000;

    URLSessionAccountBootstrapClient(
        QUrl endpoint, QNetworkAccessManager& session, int deadline = deadlineMilliseconds);
    void bootstrap(const QString& accessToken, AccountCallback<AccountIdentity> done) override;

    static AccountResult<AccountIdentity> decodeResponse(const QByteArray& body);

private:
    QUrl m_endpoint;
    QNetworkAccessManager& m_session;
    int m_deadline;
};
