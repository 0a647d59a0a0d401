#pragma once

#include "core/ivra/IvraQueryPlanningTurnAdapter.h"
#include "core/ivra/IvraPlanRecords.h"
#include "core/ivra/IvraTransportChecks.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class IvraCredentialSource;
class QNetworkAccessManager;

// The only component that talks to the companion service: one POST per call to the turns
// endpoint (or the plans endpoint beside it), with the bearer token, within 30 s in all,
// no cache, no cookies, no redirects followed, answers of at most 64 KiB read, and every
// answer checked before and after decoding. Calls block on the calling thread (the turn's)
// over that thread's network manager; failures are thrown as OnlineIvraAIClientFailure.
// Nothing is logged.
class OnlineIvraAIClient final : public IvraAgentAIClient {
public:
    static constexpr qint64 maximumRequestBytes = 1 << 20;
    static constexpr qint64 maximumResponseBytes = 1 << 16;

    using NetworkSource = std::function<QNetworkAccessManager*()>;

    struct Configuration {
        std::optional<QUrl> endpoint;
        std::shared_ptr<IvraCredentialSource> credentials;
        double timeout = 30; // seconds, for the whole call
        std::shared_ptr<IvraClientDiagnosticsSink> diagnostics = std::make_shared<NoopIvraClientDiagnosticsSink>();
    };

    // `network` gives the calling thread's manager; by default the turn worker's.
    explicit OnlineIvraAIClient(Configuration configuration, NetworkSource network = {});

    IvraContractResponse send(const IvraContractRequest& request, IvraTurnCancellation& cancellation) override;
    IvraPlanResponse plan(const IvraPlanRequest& request, IvraTurnCancellation& cancellation) override;

    // The endpoint rules: https anywhere, plain http only to a loopback host, the turns path
    // exactly, no query, fragment, user or password. Throws the client's failure.
    static QUrl checkedEndpoint(const std::optional<QUrl>& endpoint, bool hasCredentials, double timeout);
    // Not empty and without any white space.
    static bool isValidCredential(const QString& token);

private:
    struct Answer {
        int status = 0;
        QByteArray body;
    };
    // The steps turns and plans share: the endpoint rules (`path`, when given, replaces the
    // configured one), the deadline, the credential, the size limit, the post and the status.
    Answer exchange(const QString& path, const QJsonObject& json, IvraTurnCancellation& cancellation,
        std::optional<int>& statusCode);
    Answer post(const QUrl& address, const QByteArray& body, const QString& token, IvraTurnCancellation& cancellation,
        QDeadlineTimer deadline, std::optional<int>& statusCode);
    std::optional<QString> credential(IvraTurnCancellation& cancellation, QDeadlineTimer deadline);

    Configuration m_configuration;
    NetworkSource m_network;
};
