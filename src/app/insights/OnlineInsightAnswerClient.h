#pragma once

#include "app/online/OnlineClients.h"
#include "app/online/reports/ReportClientTransport.h"
#include "core/insights/OnlineInsightAnswer.h"

#include <functional>
#include <memory>
#include <variant>

class QNetworkAccessManager;

// Sends one insight question and answers once, on the main thread, with a validated answer
// or a typed error.
class OnlineInsightAnswerClient {
public:
    using Result = std::variant<OnlineInsightAnswer, OnlineInsightAnswerError>;
    using Callback = std::function<void(Result)>;
    virtual ~OnlineInsightAnswerClient() = default;
    virtual void answer(const OnlineInsightAnswerRequest& request, Callback done) = 0;
};

// The client over the report transport: POST with "Content-Type: application/json", a 30 s
// total deadline, redirects not followed, answers over 262,144 bytes refused, failures
// named by the network error's key (never the address), no log lines.
class NetworkOnlineInsightAnswerClient final : public OnlineInsightAnswerClient {
public:
    static constexpr double timeout = 30;
    NetworkOnlineInsightAnswerClient(OnlineClientConfiguration configuration, ReportClientTransport::TokenSource tokens,
        QNetworkAccessManager* network = nullptr);
    const OnlineClientConfiguration& configuration() const { return m_transport.configuration(); }
    void answer(const OnlineInsightAnswerRequest& request, Callback done) override;

private:
    ReportClientTransport m_transport;
};

// Why no client can be made; the drawer words the two cases differently.
enum class OnlineInsightUnavailability {
    noHost, // no local configuration and no built-in host
    switchedOff, // a host, but the online insight switch is off
    notAllowed, // plain http to a host that is not loopback
};

namespace OnlineInsightAnswerClients {

using Made = std::variant<std::shared_ptr<OnlineInsightAnswerClient>, OnlineInsightUnavailability>;

// The answer endpoint beside the resolved one ("insights", "answers"), else beside the
// built-in public endpoint. The account's token goes only to https on the built-in public
// host; any other endpoint gets the static token or none; plain http only to loopback.
Made make(bool insightAllowed, const std::map<QString, QString>& environment, const QString& publicHost,
    QNetworkAccessManager* network = nullptr);
// The process's environment and the build's host.
Made standard(bool insightAllowed);

} // namespace OnlineInsightAnswerClients
