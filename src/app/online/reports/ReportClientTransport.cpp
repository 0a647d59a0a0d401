#include "app/online/reports/ReportClientTransport.h"

#include "app/account/OnlineAIAccountAuthorization.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace {

QString networkErrorName(QNetworkReply::NetworkError error)
{
    const char* key = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QStringLiteral("UnknownNetworkError");
}

} // namespace

ReportErrorCategory ReportClientError::category() const
{
    switch (kind) {
    case Kind::httpStatus:
        return ReportErrorCategory::server;
    case Kind::invalidResponse:
        return ReportErrorCategory::validation;
    case Kind::requestFailed:
        return ReportErrorCategory::transport;
    }
    return ReportErrorCategory::transport;
}

struct ReportClientTransport::Exchange final : ReportClientTransport::Call, std::enable_shared_from_this<Exchange> {
    QPointer<QNetworkAccessManager> network;
    QNetworkRequest request;
    double timeout = 0;
    Callback done;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTimer> deadline;
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
    bool finished = false;

    void finish(Result result)
    {
        if (finished)
            return;
        finished = true;
        if (deadline)
            deadline->stop();
        auto callback = std::move(done);
        callback(std::move(result));
    }

    void cancel() override
    {
        if (finished)
            return;
        QPointer<QNetworkReply> pending = reply;
        finish(ReportClientError::failed(networkErrorName(QNetworkReply::OperationCanceledError)));
        if (pending)
            pending->abort();
    }

    // Our own deadline, from the call on, the token's wait included: the transfer time-out
    // only counts idle time.
    void startDeadline()
    {
        deadline = std::make_unique<QTimer>();
        deadline->setSingleShot(true);
        QObject::connect(deadline.get(), &QTimer::timeout, deadline.get(), [weak = weak_from_this()] {
            const auto self = weak.lock();
            if (!self || self->finished)
                return;
            self->timedOut = true;
            if (self->reply)
                self->reply->abort();
            else
                self->finish(ReportClientError::failed(networkErrorName(QNetworkReply::TimeoutError)));
        });
        deadline->start(static_cast<int>(std::clamp(timeout, 0.0, 2.0e6) * 1000));
    }

    void send(const QByteArray& payload)
    {
        if (!network) {
            finish(ReportClientError::failed(networkErrorName(QNetworkReply::UnknownNetworkError)));
            return;
        }
        reply = network->post(request, payload);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [this, self = shared_from_this()] { read(); });
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, self = shared_from_this()] { received(); });
    }

    void read()
    {
        if (!reply || tooLarge)
            return;
        body += reply->readAll();
        if (body.size() > maxResponseBytes) {
            tooLarge = true;
            body.clear();
            reply->abort();
        }
    }

    void received()
    {
        QNetworkReply* answered = reply;
        answered->deleteLater();
        const QVariant status = answered->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!tooLarge)
            read();
        reply = nullptr;
        if (finished)
            return;
        if (timedOut) {
            finish(ReportClientError::failed(networkErrorName(QNetworkReply::TimeoutError)));
        } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
            finish(ReportClientError::http(status.toInt()));
        } else if (tooLarge) {
            finish(ReportClientError::invalid(QStringLiteral("response_too_large")));
        } else if (answered->error() != QNetworkReply::NoError) {
            finish(ReportClientError::failed(networkErrorName(answered->error())));
        } else if (!status.isValid()) {
            finish(ReportClientError::invalid(QStringLiteral("missing_http_response")));
        } else {
            finish(std::move(body));
        }
    }
};

ReportClientTransport::ReportClientTransport(
    OnlineClientConfiguration configuration, TokenSource tokens, QNetworkAccessManager* network)
    : m_configuration(std::move(configuration))
    , m_tokens(std::move(tokens))
    , m_network(network)
{
}

ReportClientTransport::~ReportClientTransport() = default;

QNetworkAccessManager* ReportClientTransport::network() const
{
    if (!m_network) {
        m_ownNetwork = std::make_unique<QNetworkAccessManager>();
        m_network = m_ownNetwork.get();
    }
    return m_network;
}

std::shared_ptr<ReportClientTransport::Call> ReportClientTransport::post(Encode encode, Callback done) const
{
    auto exchange = std::make_shared<Exchange>();
    exchange->network = network();
    exchange->timeout = m_configuration.timeout;
    exchange->done = std::move(done);
    QNetworkRequest request(m_configuration.endpointURL);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A redirect is an answer of its own (its status), never followed with the token.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    exchange->request = request;
    exchange->startDeadline();

    AccountAccessTokenProviding* tokens = m_tokens ? m_tokens() : nullptr;
    OnlineAIAccountAuthorization::bearerToken(m_configuration.bearerToken, tokens,
        [exchange, encode = std::move(encode)](AccountResult<std::optional<QString>> token) {
            if (exchange->finished)
                return;
            if (!token) {
                exchange->finish(ReportClientError::failed(QStringLiteral("credential_unavailable")));
                return;
            }
            if (*token)
                exchange->request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token->value().toUtf8());
            std::optional<QByteArray> payload;
            try {
                payload = encode ? encode() : std::nullopt;
            } catch (...) {
                payload.reset();
            }
            if (!payload) {
                exchange->finish(ReportClientError::invalid(QStringLiteral("encode_failed")));
                return;
            }
            exchange->send(*payload);
        });
    return exchange;
}
