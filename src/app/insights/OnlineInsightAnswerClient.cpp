#include "app/insights/OnlineInsightAnswerClient.h"

#include "app/account/AccountSessionController.h"
#include "app/online/suggestions/OnlineAIConfiguration.h"

#include <QHostAddress>
#include <QUuid>

NetworkOnlineInsightAnswerClient::NetworkOnlineInsightAnswerClient(
    OnlineClientConfiguration configuration, ReportClientTransport::TokenSource tokens, QNetworkAccessManager* network)
    : m_transport(std::move(configuration), std::move(tokens), network)
{
}

void NetworkOnlineInsightAnswerClient::answer(const OnlineInsightAnswerRequest& request, Callback done)
{
    const QUuid requestId = QUuid::fromString(request.requestId);
    m_transport.post([request] { return request.encoded(); },
        [requestId, done = std::move(done)](ReportClientTransport::Result result) {
            if (const auto* error = std::get_if<ReportClientError>(&result)) {
                switch (error->kind) {
                case ReportClientError::Kind::httpStatus:
                    done(OnlineInsightAnswerError::http(error->status));
                    return;
                case ReportClientError::Kind::invalidResponse:
                    done(OnlineInsightAnswerError::invalid(error->code));
                    return;
                case ReportClientError::Kind::requestFailed:
                    done(OnlineInsightAnswerError::failed(error->code));
                    return;
                }
            }
            if (requestId.isNull()) {
                done(OnlineInsightAnswerError::invalid(QStringLiteral("invalid_request_id")));
                return;
            }
            try {
                done(OnlineInsightAnswers::read(std::get<QByteArray>(result), requestId));
            } catch (...) {
                done(OnlineInsightAnswerError::invalid(QStringLiteral("decode_failed")));
            }
        });
}

namespace OnlineInsightAnswerClients {

namespace {

bool isLoopback(const QUrl& url)
{
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

} // namespace

Made make(bool insightAllowed, const std::map<QString, QString>& environment, const QString& publicHost,
    QNetworkAccessManager* network)
{
    const auto resolved = OnlineAIConfiguration::resolve(environment, publicHost);
    if (!resolved)
        return OnlineInsightUnavailability::noHost;
    if (!insightAllowed)
        return OnlineInsightUnavailability::switchedOff;
    OnlineClientConfiguration configuration;
    configuration.endpointURL = OnlineClients::siblingEndpoint(
        resolved->configuration.endpointURL, { QStringLiteral("insights"), QStringLiteral("answers") });
    configuration.bearerToken = resolved->configuration.bearerToken;
    configuration.timeout = NetworkOnlineInsightAnswerClient::timeout;
    const QString scheme = configuration.endpointURL.scheme().toLower();
    if (!(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(configuration.endpointURL))))
        return OnlineInsightUnavailability::notAllowed;
    ReportClientTransport::TokenSource tokens;
    if (OnlineAIConfiguration::mayCarryAccountToken(*resolved, publicHost) && scheme == QLatin1String("https"))
        tokens = []() -> AccountAccessTokenProviding* { return &AccountSessionController::shared(); };
    return std::shared_ptr<OnlineInsightAnswerClient>(
        std::make_shared<NetworkOnlineInsightAnswerClient>(std::move(configuration), std::move(tokens), network));
}

Made standard(bool insightAllowed)
{
    return make(insightAllowed, OnlineAIConfiguration::processEnvironment(), OnlineAIConfiguration::builtInPublicHost());
}

} // namespace OnlineInsightAnswerClients
