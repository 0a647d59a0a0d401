#include "core/ivra/IvraQueryPlanningTurnAdapter.h"

#include "core/ivra/IvraHistoryBuilder.h"
#include "core/ivra/IvraText.h"

namespace {

IvraTurnOutcome localAnswer(const QString& body, const IvraPlanResponse& plan)
{
    return IvraTurnOutcome::completed({ body, {}, plan.provenance.routeVersion, plan.provenance.modelVersion });
}

IvraTurnOutcome unavailable(IvraTurnErrorCategory category)
{
    return IvraTurnOutcome::unavailable(category);
}

} // namespace

IvraV3RequestBuilder::IvraV3RequestBuilder(
    IvraPlanningRequestBuilder planningBuilder, QString appVersion, QString locale, QString timezone)
    : m_planningBuilder(std::move(planningBuilder))
    , m_appVersion(std::move(appVersion))
    , m_locale(std::move(locale))
    , m_timezone(std::move(timezone))
{
}

IvraContractRequest IvraV3RequestBuilder::finalRequest(
    const IvraPlanRequest& planningRequest, const IvraEvidenceExecution& execution) const
{
    IvraContextSnapshot snapshot;
    snapshot.lensKind = QStringLiteral("queryPlan");
    snapshot.sources = execution.snapshot.sources;
    snapshot.facts = execution.snapshot.facts;
    snapshot.uncertainty = execution.snapshot.uncertainty;
    snapshot.userTexts = execution.snapshot.userTexts;
    IvraHistoryBuilder::appendUserTexts(snapshot.userTexts, planningRequest.history);
    snapshot = IvraCanonicalProjectionEncoder::assigningRevision(std::move(snapshot));

    IvraContractRequest request;
    request.requestId = planningRequest.requestId;
    request.turnId = planningRequest.turnId;
    request.conversation = { QStringLiteral("queryPlan"), std::nullopt };
    request.client = { m_appVersion, m_locale, m_timezone };
    request.history = planningRequest.history;
    request.message = planningRequest.message;
    request.context = std::move(snapshot);
    request.queryPlan = execution.plan;
    return request;
}

IvraQueryPlanningTurnAdapter::IvraQueryPlanningTurnAdapter(IvraV3RequestBuilder requestBuilder,
    IvraQueryResolver resolver, IvraEvidenceGateway gateway, std::shared_ptr<IvraAgentAIClient> client,
    IvraResponseValidator validator, Clock now)
    : m_requestBuilder(std::move(requestBuilder))
    , m_resolver(std::move(resolver))
    , m_gateway(std::move(gateway))
    , m_client(std::move(client))
    , m_validator(std::move(validator))
    , m_now(std::move(now))
{
}

void IvraQueryPlanningTurnAdapter::validate(const IvraPlanResponse& response, const IvraPlanRequest& request)
{
    const auto fail = [] { throw IvraContractFailure(IvraContractError::invalidPlan); };
    if (response.requestId != request.requestId || response.turnId != request.turnId)
        fail();
    if (response.provenance.routeVersion != planRouteVersion
        || !IvraProvenanceValueValidator::isModelIdentifier(response.provenance.modelVersion))
        fail();
    if (response.intent.isEmpty() || IvraText::length(response.intent) > 80)
        fail();
    if (response.outcome == IvraPlanOutcomeKind::evidence) {
        if (response.queries.empty() || response.answer)
            fail();
    } else if (!response.queries.empty() || !response.answer || response.answer->isEmpty()) {
        fail();
    }
}

IvraTurnOutcome IvraQueryPlanningTurnAdapter::respond(const IvraTurnRequest& request, IvraTurnCancellation& cancellation)
{
    IvraPlanRequest planRequest;
    IvraPlanResponse plan;
    try {
        planRequest = m_requestBuilder.planningBuilder().prepare(request);
        if (!m_client)
            throw OnlineIvraAIClientFailure(OnlineIvraAIClientError::missingConfiguration);
        plan = m_client->plan(planRequest, cancellation);
        validate(plan, planRequest);
    } catch (...) {
        return unavailable(ivraTurnErrorCategory(std::current_exception()));
    }

    if (plan.outcome == IvraPlanOutcomeKind::direct) {
        const QString body = IvraText::normalized(plan.answer.value_or(QString()), 320);
        if (body.isEmpty())
            return unavailable(IvraTurnErrorCategory::contractInvalid);
        return localAnswer(body, plan);
    }

    IvraQueryResolution resolution;
    try {
        resolution = m_resolver.resolve(plan, request.surface, m_now());
    } catch (const IvraContractFailure& failure) {
        if (failure.error == IvraContractError::invalidDate)
            return localAnswer(QStringLiteral("这个日期不存在，请换一个有效日期。"), plan);
        if (failure.error == IvraContractError::unresolvedReference)
            return localAnswer(QStringLiteral("我还不能确定你指的是哪个具体对象。请补充对象名称。"), plan);
        return unavailable(IvraTurnErrorCategory::contractInvalid);
    } catch (...) {
        return unavailable(IvraTurnErrorCategory::contextUnavailable);
    }
    if (resolution.kind != IvraQueryResolution::Kind::resolved)
        return localAnswer(resolution.text, plan);

    IvraEvidenceExecution execution;
    IvraContractRequest finalRequest;
    try {
        execution = m_gateway.execute(resolution.plan, m_now());
        finalRequest = m_requestBuilder.finalRequest(planRequest, execution);
    } catch (...) {
        return unavailable(IvraTurnErrorCategory::contextUnavailable);
    }
    return answer(finalRequest, execution, cancellation);
}

IvraTurnOutcome IvraQueryPlanningTurnAdapter::answer(
    const IvraContractRequest& finalRequest, const IvraEvidenceExecution& execution, IvraTurnCancellation& cancellation)
{
    try {
        const IvraContractResponse response = m_client->send(finalRequest, cancellation);
        const IvraValidatedResponse validated = m_validator.validate(response, finalRequest, execution.sourceMap);
        return IvraTurnOutcome::completed(
            { validated.body, validated.sources, validated.provenance.routeVersion, validated.provenance.modelVersion });
    } catch (...) {
        return unavailable(ivraTurnErrorCategory(std::current_exception()));
    }
}
