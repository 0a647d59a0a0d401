#include "app/online/suggestions/OnlineTimeBlockDescriptionClient.h"

#include "app/online/suggestions/DescriptionGenerationTraces.h"

#include "app/account/OnlineAIAccountAuthorization.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

using Error = OnlineTimeBlockSuggestionError;

const QString descriptionPath = QStringLiteral("/v2/time-block-descriptions");

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError");
}

} // namespace

// One call from start to its single answer.
struct OnlineTimeBlockDescriptionClient::Exchange final : OnlineTimeBlockDescriptionClient::Call,
                                                          std::enable_shared_from_this<Exchange> {
    OnlineClientConfiguration configuration;
    QPointer<QNetworkAccessManager> network;
    OnlineTimeBlockSuggestionRetryPolicy retryPolicy;
    Sleep sleep;
    TimeBlockSuggestionPayload payload;
    QString payloadHash;
    QUuid requestId;
    Callback done;
    OnlineTimeBlockDescriptionRequest wireRequest;
    std::shared_ptr<DescriptionGenerationTraceStore> traces;

    QNetworkRequest request;
    QByteArray body;
    std::size_t attempt = 0;
    QPointer<QNetworkReply> reply;
    QPointer<QTimer> deadline;
    bool timedOut = false;
    std::function<void()> cancelSleep;
    bool finished = false;

    void finish(Result result)
    {
        if (finished)
            return;
        finished = true;
        if (deadline)
            deadline->deleteLater();
        auto callback = std::move(done);
        callback(std::move(result));
    }

    void cancel() override
    {
        if (finished)
            return;
        if (cancelSleep)
            std::exchange(cancelSleep, {})();
        QPointer<QNetworkReply> pending = reply;
        finish(Error::of(Error::Kind::cancelled));
        if (pending)
            pending->abort();
    }

    void send()
    {
        if (finished)
            return;
        if (!network) {
            finish(Error::withReason(
                Error::Kind::requestFailed, networkErrorName(QNetworkReply::UnknownNetworkError)));
            return;
        }
        timedOut = false;
        reply = network->post(request, body);
        // Our own deadline: the transfer time-out only counts idle time.
        auto* timer = new QTimer(reply);
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        deadline = timer;
        QObject::connect(timer, &QTimer::timeout, reply, [this, self = shared_from_this()] {
            timedOut = true;
            if (reply)
                reply->abort();
        });
        timer->start(static_cast<int>(std::clamp(configuration.timeout, 0.0, 2.0e6) * 1000));
        QObject::connect(
            reply, &QNetworkReply::finished, reply, [this, self = shared_from_this()] { received(); });
    }

    void received()
    {
        QNetworkReply* answered = reply;
        answered->deleteLater();
        reply = nullptr;
        if (finished)
            return;
        const QVariant status = answered->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        std::optional<Error> failure;
        if (timedOut) {
            failure = Error::withReason(Error::Kind::requestFailed, QStringLiteral("TimeoutError"));
        } else if (status.isValid()) {
            const int code = status.toInt();
            if (code >= 200 && code <= 299) {
                answer(answered->readAll());
                return;
            }
            failure = Error::http(code);
        } else if (answered->error() != QNetworkReply::NoError) {
            failure = Error::withReason(Error::Kind::requestFailed, networkErrorName(answered->error()));
        } else {
            failure
                = Error::withReason(Error::Kind::invalidResponse, QStringLiteral("missing_http_response"));
        }
        if (attempt < retryPolicy.delays.size() && failure->isRetryable()) {
            const double delay = std::max(0.0, retryPolicy.delays[attempt]);
            ++attempt;
            cancelSleep = sleep(delay, [this, self = shared_from_this()] {
                cancelSleep = {};
                send();
            });
            return;
        }
        finish(*failure);
    }

    void answer(const QByteArray& bytes)
    {
        const auto response = OnlineTimeBlockDescriptionResponse::decode(bytes);
        if (!response) {
            finish(Error::withReason(Error::Kind::invalidResponse, QStringLiteral("decode_failed")));
            return;
        }
        auto mapped = response->suggestion(payload, payloadHash, requestId);
        if (auto* error = std::get_if<Error>(&mapped)) {
            finish(*error);
            return;
        }
        auto& suggestion = std::get<std::optional<TimeBlockSuggestion>>(mapped);
        if (traces) {
            try {
                traces->record(DescriptionGenerationTrace::of(*response, wireRequest, payload.blockId, payloadHash, requestId));
            } catch (...) {
                // A trace never changes the answer.
            }
        }
        if (!suggestion) {
            finish(Error::withReason(Error::Kind::noSuggestion,
                response->provenance.failureReason.value_or(QStringLiteral("model_abstained"))));
            return;
        }
        finish(std::move(*suggestion));
    }
};

OnlineTimeBlockDescriptionClient::OnlineTimeBlockDescriptionClient(OnlineClientConfiguration configuration,
    QNetworkAccessManager* network, OnlineTimeBlockSuggestionRetryPolicy retryPolicy,
    AccountAccessTokenProviding* accountTokenProvider, Sleep sleep,
    std::optional<OnlineTimeBlockDescriptionRequest::Client> client)
    : m_configuration(std::move(configuration))
    , m_network(network)
    , m_retryPolicy(std::move(retryPolicy))
    , m_accountTokenProvider(accountTokenProvider)
    , m_sleep(std::move(sleep))
    , m_client(std::move(client))
{
}

std::optional<QUrl> OnlineTimeBlockDescriptionClient::descriptionEndpoint(
    const OnlineClientConfiguration& configuration)
{
    QString text = configuration.endpointURL.toString();
    if (text.endsWith(descriptionPath))
        return configuration.endpointURL;
    if (text.endsWith(OnlineAIConfiguration::suggestionPath))
        text.chop(OnlineAIConfiguration::suggestionPath.size());
    while (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const QUrl url(text + descriptionPath, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

OnlineTimeBlockDescriptionClient::Sleep OnlineTimeBlockDescriptionClient::defaultSleep()
{
    return [](double seconds, std::function<void()> wake) -> std::function<void()> {
        auto* timer = new QTimer;
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QPointer<QTimer> guard(timer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, wake = std::move(wake)] {
            timer->deleteLater();
            wake();
        });
        timer->start(static_cast<int>(std::clamp(seconds, 0.0, 2.0e6) * 1000));
        return [guard] {
            if (guard)
                guard->deleteLater();
        };
    };
}

std::shared_ptr<OnlineTimeBlockDescriptionClient::Call> OnlineTimeBlockDescriptionClient::suggestion(
    const TimeBlockSuggestionPayload& payload, const QString& payloadHash, const QUuid& requestId,
    bool forceRegenerate, Callback done) const
{
    auto exchange = std::make_shared<Exchange>();
    exchange->configuration = m_configuration;
    exchange->network = m_network;
    exchange->retryPolicy = m_retryPolicy;
    exchange->sleep = m_sleep;
    exchange->payload = payload;
    exchange->payloadHash = payloadHash;
    exchange->requestId = requestId;
    exchange->done = std::move(done);

    const auto wireRequest = OnlineTimeBlockDescriptionRequest::make(payload, payloadHash, requestId,
        forceRegenerate, m_configuration.founderDiagnosticsEnabled,
        m_client.value_or(OnlineTimeBlockDescriptionRequest::systemClientContext()));
    exchange->wireRequest = wireRequest;
    exchange->traces = m_traces;
    const auto endpoint = descriptionEndpoint(m_configuration);
    if (!endpoint) {
        exchange->finish(Error::of(Error::Kind::invalidEndpoint));
        return exchange;
    }
    QNetworkRequest request(*endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A redirect is an answer of its own, never followed with the token.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    exchange->request = request;

    OnlineAIAccountAuthorization::bearerToken(m_configuration.bearerToken, m_accountTokenProvider,
        [exchange, wireRequest](AccountResult<std::optional<QString>> token) {
            if (exchange->finished)
                return;
            if (!token) {
                exchange->finish(Error::of(Error::Kind::credentialUnavailable));
                return;
            }
            if (*token)
                exchange->request.setRawHeader(
                    QByteArrayLiteral("Authorization"), "Bearer " + token->value().toUtf8());
            const auto encoded = wireRequest.encoded();
            if (!encoded) {
                exchange->finish(
                    Error::withReason(Error::Kind::invalidResponse, QStringLiteral("encode_failed")));
                return;
            }
            exchange->body = *encoded;
            exchange->send();
        });
    return exchange;
}

std::shared_ptr<OnlineTimeBlockDescriptionClient> makeOnlineTimeBlockDescriptionClient(
    const OnlineAIConfiguration::Environment& environment, const QString& publicHost,
    QNetworkAccessManager* network, AccountAccessTokenProviding* accountTokenProvider)
{
    const auto resolved = OnlineAIConfiguration::resolve(environment, publicHost);
    if (!resolved)
        return nullptr;
    AccountAccessTokenProviding* tokens
        = OnlineAIConfiguration::mayCarryAccountToken(*resolved, publicHost) ? accountTokenProvider : nullptr;
    return std::make_shared<OnlineTimeBlockDescriptionClient>(
        resolved->configuration, network, OnlineTimeBlockSuggestionRetryPolicy::standard(), tokens);
}
