#pragma once

#include "app/account/AccountServices.h"
#include "app/online/OnlineClients.h"
#include "app/online/reports/ReportClientError.h"

#include <QByteArray>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class QNetworkAccessManager;

// Posts one JSON report request and hands back the answer's body, the same way for the
// daily and the weekly report: one deadline per call, from the call on (the token's wait
// included), redirects never followed, a token only where the caller allows it, and answers
// longer than `maxResponseBytes` refused while they arrive. Calls answer once, on the main thread, and write no log lines.
class ReportClientTransport {
public:
    static constexpr qint64 maxResponseBytes = 262144;
    static constexpr double timeout = 45;

    using Result = std::variant<QByteArray, ReportClientError>;
    using Callback = std::function<void(Result)>;
    // The encoded request body; none when it cannot be encoded.
    using Encode = std::function<std::optional<QByteArray>()>;
    // The account's token source, asked at the call; null: no account token.
    using TokenSource = std::function<AccountAccessTokenProviding*()>;

    class Call {
    public:
        virtual ~Call() = default;
        virtual void cancel() = 0;
    };

    ReportClientTransport(OnlineClientConfiguration configuration, TokenSource tokens,
        QNetworkAccessManager* network = nullptr);
    ~ReportClientTransport();

    const OnlineClientConfiguration& configuration() const { return m_configuration; }
    std::shared_ptr<Call> post(Encode encode, Callback done) const;

private:
    struct Exchange;
    QNetworkAccessManager* network() const;

    OnlineClientConfiguration m_configuration;
    TokenSource m_tokens;
    mutable QPointer<QNetworkAccessManager> m_network;
    mutable std::unique_ptr<QNetworkAccessManager> m_ownNetwork;
};

namespace ReportClientDecoding {
// The rule every report client applies to a 2xx body: over the size limit is
// "response_too_large"; a contract violation keeps its own code; anything else the decoder
// throws is "decode_failed".
template <typename Report, typename Decode>
std::variant<Report, ReportClientError> decode(const QByteArray& body, Decode decode)
{
    if (body.size() > ReportClientTransport::maxResponseBytes)
        return ReportClientError::invalid(QStringLiteral("response_too_large"));
    try {
        return decode(body);
    } catch (const ReportContractViolation& violation) {
        return violation.error;
    } catch (...) {
        return ReportClientError::invalid(QStringLiteral("decode_failed"));
    }
}

// Posts `request` through `transport` and answers `done` once with the decoded report or
// the first error on the way.
template <typename Report, typename Request, typename Decoded>
std::shared_ptr<ReportClientTransport::Call> post(const ReportClientTransport& transport, const Request& request,
    Decoded decoded, std::function<void(std::variant<Report, ReportClientError>)> done)
{
    return transport.post([request] { return request.encoded(); },
        [request, decoded, done = std::move(done)](ReportClientTransport::Result result) {
            if (auto* error = std::get_if<ReportClientError>(&result))
                done(*error);
            else
                done(decoded(std::get<QByteArray>(result), request));
        });
}
} // namespace ReportClientDecoding
