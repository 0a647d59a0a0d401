#pragma once

#include "app/account/AccountServices.h"
#include "app/online/OnlineClients.h"
#include "app/online/suggestions/OnlineAIConfiguration.h"
#include "app/online/suggestions/OnlineTimeBlockDescriptionExchange.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <variant>
#include <vector>

class DescriptionGenerationTraceStore;
class QNetworkAccessManager;

// The waits between attempts: at most one attempt more than there are delays.
struct OnlineTimeBlockSuggestionRetryPolicy {
    std::vector<double> delays; // seconds; negative counts as 0
    static OnlineTimeBlockSuggestionRetryPolicy standard() { return { { 2, 8 } }; }
    friend bool operator==(
        const OnlineTimeBlockSuggestionRetryPolicy&, const OnlineTimeBlockSuggestionRetryPolicy&)
        = default;
};

// Asks the description service about one block and hands back a pending suggestion. Calls
// are independent and answer once, on the main thread; the client writes no log lines.
class OnlineTimeBlockDescriptionClient final {
public:
    using Result = std::variant<TimeBlockSuggestion, OnlineTimeBlockSuggestionError>;
    using Callback = std::function<void(Result)>;
    // Waits `seconds` and then calls `wake`, unless the returned cancel function runs first.
    using Sleep = std::function<std::function<void()>(double seconds, std::function<void()> wake)>;

    // Ends a call early with the `cancelled` error; harmless after the call ended.
    class Call {
    public:
        virtual ~Call() = default;
        virtual void cancel() = 0;
    };

    // `accountTokenProvider` may be null; give it only for the built-in public endpoint.
    OnlineTimeBlockDescriptionClient(OnlineClientConfiguration configuration, QNetworkAccessManager* network,
        OnlineTimeBlockSuggestionRetryPolicy retryPolicy, AccountAccessTokenProviding* accountTokenProvider,
        Sleep sleep = defaultSleep(),
        // None: the user's language and zone as they are when each request is built.
        std::optional<OnlineTimeBlockDescriptionRequest::Client> client = std::nullopt);

    // Each answered request's trace goes there (none: no traces).
    void setTraceStore(std::shared_ptr<DescriptionGenerationTraceStore> traces) { m_traces = std::move(traces); }

    const OnlineClientConfiguration& configuration() const { return m_configuration; }

    std::shared_ptr<Call> suggestion(const TimeBlockSuggestionPayload& payload, const QString& payloadHash,
        const QUuid& requestId, bool forceRegenerate, Callback done) const;

    // The configured endpoint with "/v2/time-block-descriptions" as its last path.
    static std::optional<QUrl> descriptionEndpoint(const OnlineClientConfiguration& configuration);
    static Sleep defaultSleep();

private:
    struct Exchange;

    OnlineClientConfiguration m_configuration;
    QPointer<QNetworkAccessManager> m_network;
    OnlineTimeBlockSuggestionRetryPolicy m_retryPolicy;
    AccountAccessTokenProviding* m_accountTokenProvider;
    Sleep m_sleep;
    std::optional<OnlineTimeBlockDescriptionRequest::Client> m_client;
    std::shared_ptr<DescriptionGenerationTraceStore> m_traces;
};

// The store's client: the resolved configuration of `environment`, the standard retries and the
// account's token only for the built-in public endpoint. None when this build has no public host
// and nothing is configured locally: the caller shows that online descriptions are unavailable.
std::shared_ptr<OnlineTimeBlockDescriptionClient> makeOnlineTimeBlockDescriptionClient(
    const OnlineAIConfiguration::Environment& environment, const QString& publicHost,
    QNetworkAccessManager* network, AccountAccessTokenProviding* accountTokenProvider);
