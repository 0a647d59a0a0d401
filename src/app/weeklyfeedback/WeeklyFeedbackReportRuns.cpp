#include "app/weeklyfeedback/WeeklyFeedbackReportRuns.h"

#include "app/online/OnlineClients.h"
#include "app/online/reports/ReportClientTransport.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/CalendarSteps.h"
#include "core/planning/WeekPlanCalendar.h"

#include <QPointer>

namespace {

constexpr WeeklyFeedbackReportComponent allComponents[] { WeeklyFeedbackReportComponent::changes,
    WeeklyFeedbackReportComponent::understanding, WeeklyFeedbackReportComponent::nextWeek };

bool hasContent(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReport& answer)
{
    switch (component) {
    case WeeklyFeedbackReportComponent::changes:
        return answer.overallView.has_value();
    case WeeklyFeedbackReportComponent::understanding:
        return !answer.insights.empty();
    case WeeklyFeedbackReportComponent::nextWeek:
        return !answer.suggestions.empty();
    }
    return false;
}

} // namespace

WeeklyFeedbackReportRuns::WeeklyFeedbackReportRuns(std::shared_ptr<WeeklyFeedbackReportClient> client, Publisher publisher)
    : m_client(std::move(client))
    , m_publisher(std::move(publisher))
{
}

WeeklyFeedbackReportRuns::~WeeklyFeedbackReportRuns() { cancelTasks(); }

bool WeeklyFeedbackReportRuns::canSend(const std::shared_ptr<WeeklyFeedbackReportClient>& client)
{
    return client && client->transport() && client->configuration().endpointURL.isValid()
        && !client->configuration().endpointURL.host().isEmpty();
}

bool WeeklyFeedbackReportRuns::isConfigured() const
{
    return m_runner ? static_cast<bool>(*m_runner) : canSend(m_client);
}

void WeeklyFeedbackReportRuns::setRunner(WeeklyFeedbackReportRunner runner, IdentifierSource identifiers)
{
    m_runner = std::move(runner);
    m_identifiers = std::move(identifiers);
}

ReportComponentState WeeklyFeedbackReportRuns::state(WeeklyFeedbackReportComponent component) const
{
    const auto found = m_states.find(component);
    return found == m_states.end() ? ReportComponentState {} : found->second;
}

void WeeklyFeedbackReportRuns::cancelTask(WeeklyFeedbackReportComponent component)
{
    const auto found = m_tasks.find(component);
    if (found == m_tasks.end())
        return;
    const Task task = found->second;
    m_tasks.erase(found);
    // Flagged first: a call may answer from inside its cancel.
    *task.cancelled = true;
    if (task.call)
        task.call->cancel();
}

void WeeklyFeedbackReportRuns::cancelTasks()
{
    auto tasks = std::move(m_tasks);
    m_tasks.clear();
    for (auto& [component, task] : tasks) {
        *task.cancelled = true;
        if (task.call)
            task.call->cancel();
    }
}

void WeeklyFeedbackReportRuns::setWeekKey(std::optional<QString> key)
{
    m_weekKey = key;
    if (m_publisher.weekKey)
        m_publisher.weekKey(std::move(key));
}

void WeeklyFeedbackReportRuns::reset()
{
    cancelTasks();
    m_requestIDs.clear();
    m_snapshot.reset();
    m_batchID.reset();
    setWeekKey(std::nullopt);
    ++m_generation;
    m_states.clear();
    publishStates();
    setReport(std::nullopt);
    m_publisher.phase(ReportPhase::idle);
    m_publisher.category(std::nullopt);
}

void WeeklyFeedbackReportRuns::run(const Week& week, const QDateTime& now, const Calendar& calendar)
{
    cancelTasks();
    m_requestIDs.clear();
    m_snapshot.reset();
    m_batchID.reset();
    m_states.clear();
    publishStates();
    const int generation = ++m_generation;
    setReport(std::nullopt);
    m_publisher.category(std::nullopt);
    setWeekKey(std::nullopt);

    const auto refuse = [this](ReportPhase phase, std::optional<ReportErrorCategory> category) {
        m_publisher.phase(phase);
        m_publisher.category(category);
    };
    if (!week.isFeedbackMode || !week.insightAllowed)
        return refuse(ReportPhase::unavailable, std::nullopt);
    if (!isConfigured())
        return refuse(ReportPhase::unavailable, ReportErrorCategory::configuration);

    const auto interval = WeekPlanCalendar::interval(week.weekKey, calendar);
    if (!interval || !week.loadBlocks)
        return refuse(ReportPhase::failed, ReportErrorCategory::transport);
    WeeklyFeedbackReportRequest::Inputs inputs;
    try {
        inputs.blocks = week.loadBlocks(interval->start, interval->end);
    } catch (...) {
        return refuse(ReportPhase::failed, ReportErrorCategory::transport);
    }
    if (week.loadReview) {
        for (int offset = 0; offset < 7; ++offset) {
            const auto day = CalendarSteps::addingDays(calendar, offset, interval->start);
            if (!day)
                continue;
            try {
                if (auto review = week.loadReview(ActionFeedbackCalendar::dayKey(*day, calendar)))
                    inputs.reviews.push_back(std::move(*review));
            } catch (...) {
                // An unreadable day is left out; the run goes on.
            }
        }
    }
    inputs.requestId = m_identifiers();
    if (week.allocation)
        inputs.allocation = *week.allocation;
    if (week.contexts)
        inputs.contexts = *week.contexts;
    inputs.previousAdjustment = week.previousAdjustment;
    if (week.directions)
        inputs.directions = *week.directions;
    if (week.todos)
        inputs.todos = *week.todos;
    inputs.interval = *interval;
    inputs.now = now;
    inputs.client = week.client;
    auto snapshot = WeeklyFeedbackReportRequest::make(inputs, calendar);
    if (snapshot.blockCount < 1)
        return refuse(ReportPhase::unavailable, std::nullopt);

    setWeekKey(week.weekKey);
    m_publisher.phase(ReportPhase::loading);
    setReport(WeeklyFeedbackReport::empty());
    m_snapshot = std::move(snapshot);
    const QUuid batch = m_identifiers();
    m_batchID = batch;
    const WeeklyFeedbackReportRequest kept = *m_snapshot;
    for (const auto component : allComponents)
        start(component, kept, batch, generation);
}

void WeeklyFeedbackReportRuns::retry(
    WeeklyFeedbackReportComponent component, bool isFeedbackMode, const QString& pageWeekKey, bool insightAllowed)
{
    if (!isFeedbackMode || !m_weekKey || *m_weekKey != pageWeekKey || !m_snapshot || !m_batchID)
        return;
    if (!insightAllowed || !isConfigured()) {
        setState(component, { ReportComponentPhase::unavailable, ReportErrorCategory::configuration });
        publishStates();
        refreshPhase();
        return;
    }
    const WeeklyFeedbackReportRequest snapshot = *m_snapshot;
    start(component, snapshot, *m_batchID, m_generation);
}

void WeeklyFeedbackReportRuns::start(WeeklyFeedbackReportComponent component,
    const WeeklyFeedbackReportRequest& snapshot, const QUuid& batchID, int generation)
{
    cancelTask(component);
    const QUuid requestID = m_identifiers();
    auto request = std::make_shared<const WeeklyFeedbackReportRequest>(snapshot.forComponent(requestID, batchID, component));
    m_requestIDs[component] = request->requestId;
    setState(component, { ReportComponentPhase::loading, std::nullopt });
    publishStates();
    refreshPhase();

    auto cancelled = std::make_shared<bool>(false);
    // Registered before the call: a runner may answer before it returns.
    m_tasks[component] = Task { nullptr, cancelled };
    QPointer<WeeklyFeedbackReportRuns> self(this);
    const WeeklyFeedbackReportRunner& runner = m_runner ? *m_runner : (m_runner = weeklyFeedbackReportRunner(m_client), *m_runner);
    auto call = runner(*request, [self, cancelled, component, request, batchID, generation](WeeklyFeedbackReportResult result) {
        if (*cancelled || !self)
            return;
        self->finish(component, *request, batchID, generation, std::move(result));
    });
    if (auto task = m_tasks.find(component); task != m_tasks.end() && task->second.cancelled == cancelled)
        task->second.call = std::move(call);
}

void WeeklyFeedbackReportRuns::finish(WeeklyFeedbackReportComponent component, const WeeklyFeedbackReportRequest& request,
    const QUuid& batchID, int generation, WeeklyFeedbackReportResult result)
{
    const auto id = m_requestIDs.find(component);
    if (generation != m_generation || m_batchID != batchID || id == m_requestIDs.end() || id->second != request.requestId
        || !m_weekKey || *m_weekKey != request.weekStart)
        return;
    if (const auto* error = std::get_if<ReportClientError>(&result)) {
        const ReportErrorCategory category = error->category();
        setState(component, { ReportComponentPhase::failed, category });
    } else {
        if (m_publisher.acceptsAnswers && !m_publisher.acceptsAnswers())
            return;
        const auto& answer = std::get<WeeklyFeedbackReport>(result);
        setReport(m_report.value_or(WeeklyFeedbackReport::empty()).replacing(component, answer));
        setState(component,
            { hasContent(component, answer) ? ReportComponentPhase::ready : ReportComponentPhase::empty, std::nullopt });
    }
    m_tasks.erase(component);
    publishStates();
    refreshPhase();
}

void WeeklyFeedbackReportRuns::setState(WeeklyFeedbackReportComponent component, ReportComponentState state)
{
    m_states[component] = state;
}

void WeeklyFeedbackReportRuns::publishStates() { m_publisher.states(m_states); }

void WeeklyFeedbackReportRuns::refreshPhase()
{
    std::optional<ReportErrorCategory> category;
    bool loading = false;
    bool answered = false;
    for (const auto& [component, state] : m_states) {
        if (!category && state.errorCategory)
            category = state.errorCategory;
        loading = loading || state.phase == ReportComponentPhase::loading;
        answered = answered || state.phase == ReportComponentPhase::ready || state.phase == ReportComponentPhase::empty;
    }
    m_publisher.category(category);
    m_publisher.phase(loading ? ReportPhase::loading : answered ? ReportPhase::ready : ReportPhase::failed);
}

void WeeklyFeedbackReportRuns::setReport(std::optional<WeeklyFeedbackReport> report)
{
    if (m_report == report)
        return;
    m_report = std::move(report);
    if (m_publisher.reportChanged)
        m_publisher.reportChanged();
}
