#pragma once

#include "core/ivra/IvraContractTurnAdapter.h"
#include "core/ivra/IvraEvidenceGateway.h"
#include "core/ivra/IvraPlanningRequestBuilder.h"
#include "core/ivra/IvraQueryResolver.h"

#include <functional>
#include <memory>

// Asks the service for a plan of evidence queries; throws OnlineIvraAIClientFailure.
class IvraPlanningAIClient {
public:
    virtual ~IvraPlanningAIClient() = default;
    virtual IvraPlanResponse plan(const IvraPlanRequest& request, IvraTurnCancellation& cancellation) = 0;
};

// The client of both exchanges of a query-planning turn.
class IvraAgentAIClient : public IvraAIClient, public IvraPlanningAIClient { };

// The plan request, and the final request that carries the evidence read for it.
class IvraV3RequestBuilder {
public:
    IvraV3RequestBuilder(IvraPlanningRequestBuilder planningBuilder, QString appVersion, QString locale, QString timezone);

    const IvraPlanningRequestBuilder& planningBuilder() const { return m_planningBuilder; }
    // The plan request's ids, history and message with the evidence snapshot, to which the
    // history's user turns are added as user texts (24 at most). Throws the revision's error.
    IvraContractRequest finalRequest(const IvraPlanRequest& planningRequest, const IvraEvidenceExecution& execution) const;

private:
    IvraPlanningRequestBuilder m_planningBuilder;
    QString m_appVersion;
    QString m_locale;
    QString m_timezone;
};

// One turn in up to two exchanges: a plan, then, for an evidence plan, the final turn with
// the local evidence. Impossible dates, unresolvable on-screen references and project names
// that match no or several projects are answered locally. Never throws.
class IvraQueryPlanningTurnAdapter final : public IvraTurnAdapter {
public:
    using Clock = std::function<QDateTime()>;

    IvraQueryPlanningTurnAdapter(IvraV3RequestBuilder requestBuilder, IvraQueryResolver resolver,
        IvraEvidenceGateway gateway, std::shared_ptr<IvraAgentAIClient> client, IvraResponseValidator validator,
        Clock now);

    IvraTurnOutcome respond(const IvraTurnRequest& request, IvraTurnCancellation& cancellation) override;

    // Throws invalidPlan for an answer that does not fit the plan request.
    static void validate(const IvraPlanResponse& response, const IvraPlanRequest& request);

    static inline const QString planRouteVersion = QStringLiteral("ivra-query-plan-v1");

private:
    IvraTurnOutcome answer(
        const IvraContractRequest& finalRequest, const IvraEvidenceExecution& execution, IvraTurnCancellation& cancellation);

    IvraV3RequestBuilder m_requestBuilder;
    IvraQueryResolver m_resolver;
    IvraEvidenceGateway m_gateway;
    std::shared_ptr<IvraAgentAIClient> m_client;
    IvraResponseValidator m_validator;
    Clock m_now;
};
