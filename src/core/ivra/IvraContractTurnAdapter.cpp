#include "core/ivra/IvraContractTurnAdapter.h"

#include "core/ivra/IvraHistoryBuilder.h"
#include "core/ivra/IvraText.h"

IvraContractRequestBuilder::IvraContractRequestBuilder(IvraContextAssembler assembler, QString appVersion,
    QString locale, QString timezone, Clock now, MakeID makeRequestID)
    : m_assembler(std::move(assembler))
    , m_appVersion(std::move(appVersion))
    , m_locale(std::move(locale))
    , m_timezone(std::move(timezone))
    , m_now(std::move(now))
    , m_makeRequestID(std::move(makeRequestID))
{
}

IvraPreparedRequest IvraContractRequestBuilder::prepare(const IvraTurnRequest& request) const
{
    const QDateTime now = m_now();
    const IvraLens lens = m_assembler.router().route(request, now);
    IvraAssembledContext assembled = m_assembler.assemble(lens, now);
    std::vector<IvraEncodedHistoryMessage> history
        = IvraHistoryBuilder::build(request.messages, request.conversation.id, request.turnID);

    IvraContextSnapshot snapshot = std::move(assembled.snapshot);
    IvraHistoryBuilder::appendUserTexts(snapshot.userTexts, history);
    snapshot = IvraCanonicalProjectionEncoder::assigningRevision(std::move(snapshot));

    const IvraMessage* current = nullptr;
    for (const IvraMessage& message : request.messages) {
        if (message.conversationID == request.conversation.id && message.turnID == request.turnID
            && message.role == IvraMessageRole::user)
            current = &message;
    }
    if (!current)
        throw IvraContractFailure(IvraContractError::invalidHistory);

    IvraPreparedRequest prepared;
    prepared.payload.requestId = m_makeRequestID();
    prepared.payload.turnId = request.turnID;
    prepared.payload.conversation = { snapshot.lensKind, snapshot.anchor };
    prepared.payload.client = { m_appVersion, m_locale, m_timezone };
    prepared.payload.history = std::move(history);
    prepared.payload.message = IvraText::normalized(current->body, 480);
    prepared.payload.context = std::move(snapshot);
    prepared.sourceMap = std::move(assembled.sourceMap);
    return prepared;
}

IvraTurnErrorCategory ivraTurnErrorCategory(OnlineIvraAIClientError error)
{
    using E = OnlineIvraAIClientError;
    switch (error) {
    case E::missingConfiguration:
    case E::invalidConfiguration:
    case E::credentialUnavailable:
        return IvraTurnErrorCategory::routeUnavailable;
    case E::requestTooLarge:
    case E::transportFailure:
    case E::timeout:
    case E::responseTooLarge:
        return IvraTurnErrorCategory::interrupted;
    case E::unauthorized:
    case E::forbidden:
    case E::rateLimited:
    case E::serverFailure:
        return IvraTurnErrorCategory::unknown;
    case E::cancelled:
        return IvraTurnErrorCategory::cancelled;
    case E::malformedResponse:
        break;
    }
    return IvraTurnErrorCategory::contractInvalid;
}

IvraTurnErrorCategory ivraTurnErrorCategory(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const OnlineIvraAIClientFailure& clientFailure) {
        return ivraTurnErrorCategory(clientFailure.error);
    } catch (...) {
        return IvraTurnErrorCategory::contractInvalid;
    }
}

IvraContractTurnAdapter::IvraContractTurnAdapter(
    IvraContractRequestBuilder requestBuilder, std::shared_ptr<IvraAIClient> client, IvraResponseValidator validator)
    : m_requestBuilder(std::move(requestBuilder))
    , m_client(std::move(client))
    , m_validator(std::move(validator))
{
}

IvraTurnOutcome IvraContractTurnAdapter::respond(const IvraTurnRequest& request, IvraTurnCancellation& cancellation)
{
    IvraPreparedRequest prepared;
    try {
        prepared = m_requestBuilder.prepare(request);
    } catch (...) {
        return IvraTurnOutcome::unavailable(IvraTurnErrorCategory::contextUnavailable);
    }
    try {
        if (!m_client)
            throw OnlineIvraAIClientFailure(OnlineIvraAIClientError::missingConfiguration);
        const IvraContractResponse response = m_client->send(prepared.payload, cancellation);
        const IvraValidatedResponse validated = m_validator.validate(response, prepared.payload, prepared.sourceMap);
        return IvraTurnOutcome::completed(
            { validated.body, validated.sources, validated.provenance.routeVersion, validated.provenance.modelVersion });
    } catch (...) {
        return IvraTurnOutcome::unavailable(ivraTurnErrorCategory(std::current_exception()));
    }
}
