#pragma once

#include "core/ivra/IvraClientError.h"
#include "core/ivra/IvraContextAssembly.h"
#include "core/ivra/IvraResponseValidator.h"

#include <functional>

// Sends one contract turn and returns the checked answer; throws OnlineIvraAIClientFailure.
// Runs on the turn's thread and blocks until the exchange ends.
class IvraAIClient {
public:
    virtual ~IvraAIClient() = default;
    virtual IvraContractResponse send(const IvraContractRequest& request, IvraTurnCancellation& cancellation) = 0;
};

struct IvraPreparedRequest {
    IvraContractRequest payload;
    IvraRequestSourceMap sourceMap;

    friend bool operator==(const IvraPreparedRequest&, const IvraPreparedRequest&) = default;
};

// What the contract request of a turn holds: the routed lens's context with the history's user
// turns added as user texts, the capped history, the normalised message, the client metadata.
class IvraContractRequestBuilder {
public:
    using Clock = std::function<QDateTime()>;
    using MakeID = std::function<QUuid()>;

    IvraContractRequestBuilder(IvraContextAssembler assembler, QString appVersion, QString locale, QString timezone,
        Clock now, MakeID makeRequestID);

    // Throws the first error of its steps.
    IvraPreparedRequest prepare(const IvraTurnRequest& request) const;

private:
    IvraContextAssembler m_assembler;
    QString m_appVersion;
    QString m_locale;
    QString m_timezone;
    Clock m_now;
    MakeID m_makeRequestID;
};

// The category a failed send or validation gives the turn.
IvraTurnErrorCategory ivraTurnErrorCategory(const std::exception_ptr& failure);
IvraTurnErrorCategory ivraTurnErrorCategory(OnlineIvraAIClientError error);

// One turn as one exchange of the turn contract.
class IvraContractTurnAdapter final : public IvraTurnAdapter {
public:
    IvraContractTurnAdapter(IvraContractRequestBuilder requestBuilder, std::shared_ptr<IvraAIClient> client,
        IvraResponseValidator validator = IvraResponseValidator());

    IvraTurnOutcome respond(const IvraTurnRequest& request, IvraTurnCancellation& cancellation) override;

private:
    IvraContractRequestBuilder m_requestBuilder;
    std::shared_ptr<IvraAIClient> m_client;
    IvraResponseValidator m_validator;
};
