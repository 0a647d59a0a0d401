#include "app/account/AccountClients.h"

#include "app/account/AccountHttp.h"
#include "app/account/AccountJson.h"

#include <QRegularExpression>

namespace {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

} // namespace

URLSessionAccountProfileClient::URLSessionAccountProfileClient(
    QUrl endpoint, QNetworkAccessManager& session, int deadline)
    : m_endpoint(std::move(endpoint))
    , m_session(session)
    , m_deadline(deadline)
{
}

void URLSessionAccountProfileClient::loadProfile(
    const QString& accessToken, AccountCallback<AccountProfile> done)
{
    AccountHttp::Request request;
    request.url = m_endpoint;
    request.method = "GET";
    request.headers = {
        { "Authorization", "Bearer " + accessToken.toUtf8() },
        { "Accept", "application/json" },
    };
    request.deadlineMilliseconds = m_deadline;
    AccountHttp::send(m_session, request, [done = std::move(done)](AccountResult<AccountHttpAnswer> answer) {
        if (!answer)
            done(answer.error());
        else if (!isSuccess(answer->status))
            done(AccountProfileError::rejected);
        else
            done(decodeResponse(answer->body));
    });
}

AccountResult<AccountProfile> URLSessionAccountProfileClient::decodeResponse(const QByteArray& body)
{
    const AccountResult<QJsonObject> object = AccountJson::object(body);
    if (!object)
        return object.error();
    const AccountResult<QString> email = AccountJson::requiredString(*object, QStringLiteral("email"));
    if (!email)
        return email.error();
    const QString trimmed = email->trimmed();
    if (trimmed.isEmpty())
        return AccountProfileError::invalidResponse;
    return AccountProfile { trimmed };
}

URLSessionAccountBootstrapClient::URLSessionAccountBootstrapClient(
    QUrl endpoint, QNetworkAccessManager& session, int deadline)
    : m_endpoint(std::move(endpoint))
    , m_session(session)
    , m_deadline(deadline)
{
}

void URLSessionAccountBootstrapClient::bootstrap(
    const QString& accessToken, AccountCallback<AccountIdentity> done)
{
    AccountHttp::Request request;
    request.url = m_endpoint;
    request.method = "POST";
    request.headers = {
        { "Authorization", "Bearer " + accessToken.toUtf8() },
        { "Accept", "application/json" },
        { "Cache-Control", "no-store" },
        { "X-Pallamo-Account-Version", "2" },
    };
    request.deadlineMilliseconds = m_deadline;
    request.alwaysNetwork = true;
    AccountHttp::send(m_session, request, [done = std::move(done)](AccountResult<AccountHttpAnswer> answer) {
        if (!answer)
            done(answer.error());
        else if (!isSuccess(answer->status))
            done(AccountBootstrapError::rejected);
        else
            done(decodeResponse(answer->body));
    });
}

AccountResult<AccountIdentity> URLSessionAccountBootstrapClient::decodeResponse(const QByteArray& body)
{
    const AccountResult<QJsonObject> object = AccountJson::object(body);
    if (!object)
        return object.error();
    const AccountResult<QString> text = AccountJson::requiredString(*object, QStringLiteral("accountID"));
    if (!text)
        return text.error();
    // Only the plain 8-4-4-4-12 form; QUuid would also take braces.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (!form.match(*text).hasMatch())
        return AccountBootstrapError::invalidResponse;
    return AccountIdentity { QUuid::fromString(*text) };
}
