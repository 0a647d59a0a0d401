#include "app/ivra/OnlineIvraAIClient.h"

#include "app/ivra/IvraCredentialSource.h"
#include "app/ivra/IvraEndpointConfiguration.h"
#include "app/ivra/IvraTurnWorker.h"
#include "core/ivra/IvraProjectionEncoder.h"
#include "core/text/PerceivedCharacters.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <time.h>

namespace {

using Error = OnlineIvraAIClientError;

[[noreturn]] void fail(Error error)
{
    throw OnlineIvraAIClientFailure(error);
}

// A monotonic clock that keeps counting while the machine sleeps.
std::chrono::nanoseconds bootTime()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

template <typename T>
T decoded(const QByteArray& body)
{
    try {
        const QJsonDocument document = QJsonDocument::fromJson(body);
        return T::fromJson(Json::Reader(document.object()));
    } catch (...) {
        fail(Error::malformedResponse);
    }
}

// Turns and plans read their answer's status alike.
void failUnlessSuccess(int status)
{
    if (status == 429)
        fail(Error::rateLimited);
    if (status == 403)
        fail(Error::forbidden);
    if (status == 401)
        fail(Error::unauthorized);
    if (status < 200 || status > 299)
        fail(Error::serverFailure);
}

QDeadlineTimer deadlineOf(double seconds)
{
    return QDeadlineTimer(static_cast<qint64>(std::clamp(seconds, 0.0, 1.0e6) * 1000));
}

} // namespace

OnlineIvraAIClient::OnlineIvraAIClient(Configuration configuration, NetworkSource network)
    : m_configuration(std::move(configuration))
    , m_network(network ? std::move(network) : NetworkSource([] { return IvraTurnWorker::threadNetwork(); }))
{
}

QUrl OnlineIvraAIClient::checkedEndpoint(const std::optional<QUrl>& endpoint, bool hasCredentials, double timeout)
{
    if (!endpoint || !hasCredentials)
        fail(Error::missingConfiguration);
    if (!(timeout > 0))
        fail(Error::invalidConfiguration);
    const QString scheme = endpoint->scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        fail(Error::invalidConfiguration);
    if (endpoint->host().isEmpty())
        fail(Error::invalidConfiguration);
    QString path = endpoint->path(QUrl::FullyDecoded);
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path != IvraEndpointRules::turnsPath)
        fail(Error::invalidConfiguration);
    if (endpoint->hasQuery() || endpoint->hasFragment() || !endpoint->userName().isEmpty()
        || !endpoint->password().isEmpty())
        fail(Error::invalidConfiguration);
    if (scheme == QLatin1String("http") && !IvraEndpointRules::isLoopbackHost(endpoint->host()))
        fail(Error::invalidConfiguration);
    return *endpoint;
}

bool OnlineIvraAIClient::isValidCredential(const QString& token)
{
    if (token.isEmpty())
        return false;
    for (const QChar c : token) {
        if (!c.isSurrogate() && (PerceivedCharacters::isWhiteSpace(c.unicode()) || c.isSpace()))
            return false;
    }
    return true;
}

OnlineIvraAIClient::Answer OnlineIvraAIClient::post(const QUrl& address, const QByteArray& body, const QString& token,
    IvraTurnCancellation& cancellation, QDeadlineTimer deadline, std::optional<int>& statusCode)
{
    QNetworkAccessManager* network = m_network ? m_network() : nullptr;
    if (!network)
        fail(Error::transportFailure);
    QNetworkRequest request(address);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8());
    // A redirect is the answer itself; nothing is cached or remembered between calls.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    if (cancellation.isCancelled())
        fail(Error::cancelled);
    std::unique_ptr<QNetworkReply> reply(network->post(request, body));
    QByteArray received;
    bool tooLarge = false;
    bool timedOut = false;
    QEventLoop loop;
    // One abort at most: the reply reports it once, whatever asked for it.
    const auto stop = [&] {
        if (!reply->isFinished())
            reply->abort();
    };
    const auto read = [&] {
        if (tooLarge || !reply->isOpen())
            return;
        received += reply->readAll();
        if (received.size() > maximumResponseBytes) {
            tooLarge = true;
            received.clear();
            stop();
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, read);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&cancellation, &IvraTurnCancellation::cancelled, &loop, [&] { stop(); });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        stop();
    });
    timer.start(static_cast<int>(std::max<qint64>(0, deadline.remainingTime())));
    if (cancellation.isCancelled())
        stop();
    if (!reply->isFinished())
        loop.exec();
    timer.stop();
    read();

    if (cancellation.isCancelled())
        fail(Error::cancelled);
    if (timedOut)
        fail(Error::timeout);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() == QNetworkReply::OperationCanceledError)
            fail(Error::cancelled);
        if (reply->error() == QNetworkReply::TimeoutError)
            fail(Error::timeout);
        fail(Error::transportFailure);
    }
    if (reply->url() != address)
        fail(Error::transportFailure);
    statusCode = status.toInt();
    if (tooLarge)
        fail(Error::responseTooLarge);
    // Below 200 the failure is the connection's (refused, reset, cut off mid-body); above it
    // the server answered with an error status, which the status mapping decides.
    if (reply->error() != QNetworkReply::NoError && reply->error() < QNetworkReply::ContentAccessDenied)
        fail(Error::transportFailure);
    return { status.toInt(), received };
}

std::optional<QString> OnlineIvraAIClient::credential(IvraTurnCancellation& cancellation, QDeadlineTimer deadline)
{
    std::optional<QString> token;
    try {
        token = m_configuration.credentials->token(cancellation, deadline);
    } catch (...) {
        token.reset();
    }
    if (cancellation.isCancelled())
        fail(Error::cancelled);
    // A provider that does not answer in time fails like any other: the time-out is the request's.
    if (!token)
        fail(Error::credentialUnavailable);
    return token;
}

OnlineIvraAIClient::Answer OnlineIvraAIClient::exchange(
    const QString& path, const QJsonObject& json, IvraTurnCancellation& cancellation, std::optional<int>& statusCode)
{
    QUrl address
        = checkedEndpoint(m_configuration.endpoint, m_configuration.credentials != nullptr, m_configuration.timeout);
    if (!path.isEmpty()) {
        address.setPath(path);
        if (!address.isValid())
            fail(Error::invalidConfiguration);
    }
    // The token wait is bounded too, so a provider that never answers cannot hold the turn.
    const auto token = credential(cancellation, deadlineOf(m_configuration.timeout));
    if (!isValidCredential(*token))
        fail(Error::invalidConfiguration);
    const QByteArray body = IvraCanonicalProjectionEncoder::canonicalBytes(json);
    if (body.size() > maximumRequestBytes)
        fail(Error::requestTooLarge);
    Answer answer = post(address, body, *token, cancellation, deadlineOf(m_configuration.timeout), statusCode);
    failUnlessSuccess(answer.status);
    return answer;
}

IvraContractResponse OnlineIvraAIClient::send(const IvraContractRequest& request, IvraTurnCancellation& cancellation)
{
    const auto started = bootTime();
    std::optional<int> statusCode;
    const auto record = [&](const IvraContractResponse* response, std::optional<Error> error) {
        if (m_configuration.diagnostics)
            m_configuration.diagnostics->record(
                IvraClientTurnDiagnostic::make(request, response, statusCode, error, bootTime() - started));
    };
    try {
        // The configured endpoint as it stands (a trailing slash included).
        const Answer answer = exchange(QString(), request.toJson(), cancellation, statusCode);
        if (!IvraTransportChecks::turnShape(answer.body))
            fail(Error::malformedResponse);
        const auto response = decoded<IvraContractResponse>(answer.body);
        if (!IvraTransportChecks::transportMetadata(response.provenance)
            || !IvraTransportChecks::turnContract(response, request))
            fail(Error::malformedResponse);
        record(&response, std::nullopt);
        return response;
    } catch (const OnlineIvraAIClientFailure& failure) {
        record(nullptr, failure.error);
        throw;
    } catch (...) {
        record(nullptr, Error::malformedResponse);
        fail(Error::malformedResponse);
    }
}

IvraPlanResponse OnlineIvraAIClient::plan(const IvraPlanRequest& request, IvraTurnCancellation& cancellation)
{
    std::optional<int> statusCode;
    const Answer answer = exchange(IvraEndpointRules::plansPath, request.toJson(), cancellation, statusCode);
    if (!IvraTransportChecks::planShape(answer.body))
        fail(Error::malformedResponse);
    const auto plan = decoded<IvraPlanResponse>(answer.body);
    if (plan.requestId != request.requestId || plan.turnId != request.turnId
        || plan.provenance.routeVersion != QLatin1String("ivra-query-plan-v1")
        || !IvraProvenanceValueValidator::isModelIdentifier(plan.provenance.modelVersion) || plan.queries.size() > 6)
        fail(Error::malformedResponse);
    return plan;
}
