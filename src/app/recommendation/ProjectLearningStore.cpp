#include "app/recommendation/ProjectLearningStore.h"

#include "app/recommendation/ProjectLearningWorkers.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "core/IdentifierSource.h"
#include "core/StableID.h"
#include "core/recommendation/ProjectAffinityResolver.h"
#include "core/recommendation/ProjectEvaluationPairing.h"
#include "core/recommendation/ProjectRecommendationPolicy.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

const QString affinityOperation = QStringLiteral("projectAffinity");
const QString cacheIssue = QStringLiteral("学习缓存清理未完成，请重试。");
const QString receiptIssue = QStringLiteral("学习回执清理未完成，请重试。");
constexpr std::size_t observationLimit = 500;
constexpr std::size_t signatureMemoLimit = 64;

bool hasEvidence(const ProjectAffinitySignature& signature)
{
    return !signature.apps.empty() || !signature.titleSubjects.empty() || !signature.labelProbabilities.empty();
}

const TimeBlock* todayBlock(const TodayZedeRiviViewState& flow, const QUuid& id)
{
    for (const TimeBlock& block : flow.blocks) {
        if (block.id == id)
            return &block;
    }
    return nullptr;
}

bool waitsForReview(TimeBlockState state)
{
    return state == TimeBlockState::needsConfirmation || state == TimeBlockState::idle
        || state == TimeBlockState::mergeSuggested;
}

} // namespace

ProjectLearningStore::ProjectLearningStore(StoreContext& context, Links links, const QString& folder,
    std::shared_ptr<LearningTaskExecutor> learningExecutor, std::shared_ptr<LearningTaskExecutor> traceExecutor,
    QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_links(std::move(links))
    , m_workers(std::make_unique<ProjectLearningWorkers>(folder, std::move(learningExecutor), std::move(traceExecutor)))
{
}

ProjectLearningStore::~ProjectLearningStore()
{
    // No pending preparation or worker task may reach a half-destroyed store.
    m_preparationTimer.reset();
    m_workers.reset();
}

void ProjectLearningStore::setProjectAffinityObservations(std::vector<ProjectAffinityObservation> value)
{
    const bool changed = value != m_projectAffinityObservations;
    m_projectAffinityObservations = std::move(value);
    if (changed)
        Q_EMIT projectAffinityObservationsChanged();
    scheduleProjectLearningPreparation();
}

void ProjectLearningStore::loadProjectLearning()
{
    const auto& repository = m_context.repository();
    if (!repository)
        return;
    try {
        setProjectLearningConfiguration(repository->loadProjectLearningConfiguration());
        std::vector<ProjectAffinityObservation> observations;
        if (m_projectLearningConfiguration.enabled)
            observations = repository->loadProjectAffinityObservations(500);
        setProjectLearningIssue(std::nullopt);
        setProjectAffinityObservations(std::move(observations));
    } catch (...) {
        setProjectLearningConfiguration(ProjectLearningConfiguration { false, -1, 0 });
        setProjectLearningIssue(QStringLiteral("学习数据暂不可用；时间记录不受影响。"));
        return;
    }
    scheduleProjectLearningPreparation();
    synchronizeProjectLearningReceipts([](bool) { });
}

// --- availability and the quick answer ---

bool ProjectLearningStore::canUseProjectLearning() const
{
    return m_projectLearningConfiguration.enabled && !m_projectLearningIssue && !m_isUpdatingProjectLearning;
}

ProjectAffinitySignature ProjectLearningStore::projectAffinitySignature(const TimeBlock& block) const
{
    const quint64 revision = m_links.evidenceRevision();
    // A block that runs to now grows with the clock; a finished one only with the events.
    const bool open = !block.endAt || *block.endAt > todayFlow().now;
    const std::optional<QDateTime> now = open ? std::optional<QDateTime>(todayFlow().now) : std::nullopt;
    const auto found = m_signatureMemo.find(block.id);
    if (found != m_signatureMemo.end() && found->second.revision == revision
        && found->second.startAt == block.startAt && found->second.endAt == block.endAt && found->second.now == now)
        return found->second.signature;
    ProjectAffinitySignature signature
        = m_links.evidenceSignature(block).value_or(ProjectAffinitySignature {});
    if (m_signatureMemo.size() >= signatureMemoLimit && found == m_signatureMemo.end())
        m_signatureMemo.clear();
    m_signatureMemo[block.id] = SignatureMemo { block.startAt, block.endAt, now, revision, signature };
    return signature;
}

std::vector<ProjectAffinityRecommendation> ProjectLearningStore::projectRecommendations(const TimeBlock& block) const
{
    const bool usable = canUseProjectLearning();
    const ProjectAffinitySignature signature = projectAffinitySignature(block);
    if (usable) {
        const auto request = m_semanticRequests.find(block.id);
        if (request != m_semanticRequests.end() && request->second.configuration == m_projectLearningConfiguration
            && request->second.history == m_projectAffinityObservations
            && request->second.projects == todayFlow().themes && request->second.currentTheme == block.theme
            && request->second.signature == signature) {
            const auto observation = m_semanticRecommendations.find(block.id);
            if (observation != m_semanticRecommendations.end())
                return observation->second.decision.recommendations;
        }
        // The semantic answer is awaited: no guess without the history.
        if (!m_projectAffinityObservations.empty())
            return {};
    }
    const ProjectAffinityAssessment assessment
        = ProjectAffinityResolver {}.assessment(signature, todayFlow().themes, {});
    std::optional<OnlineProjectRecommendation> online;
    if (block.suggestion)
        online = block.suggestion->onlineProjectRecommendation;
    return ProjectRecommendationPolicy::decide(
        block.theme, online, assessment.recommendations, assessment.oppositionByProjectID, todayFlow().themes)
        .recommendations;
}

bool ProjectLearningStore::isCurrentProjectSemanticRequest(const ProjectSemanticRequest& request) const
{
    if (!(request.configuration == m_projectLearningConfiguration))
        return false;
    if (canUseProjectLearning() != request.learningAvailable)
        return false;
    if (request.history != m_projectAffinityObservations)
        return false;
    if (request.projects != todayFlow().themes)
        return false;
    const TimeBlock* block = todayBlock(todayFlow(), request.blockID);
    if (!block || request.currentTheme != block->theme)
        return false;
    return request.signature == projectAffinitySignature(*block);
}

// --- the semantic answer ---

namespace {

// One semantic assessment in flight. Main thread only, but for `stop`.
struct SemanticRun {
    ProjectSemanticRequest request;
    std::function<void(std::optional<ProjectRecommendationObservation>)> done;
    std::stop_source stop;
    bool cancelled = false;
    QDateTime now;
    std::optional<ProjectSemanticLearningResult> personalResult;
    std::optional<ProjectRecommendationObservation> personal;
};

} // namespace

std::function<void()> ProjectLearningStore::projectRecommendationObservation(
    const ProjectSemanticRequest& request, std::function<void(std::optional<ProjectRecommendationObservation>)> done)
{
    auto run = std::make_shared<SemanticRun>();
    run->request = request;
    run->done = std::move(done);
    const QPointer<QObject> self(this);

    auto finish = [run](std::optional<ProjectRecommendationObservation> observation) {
        if (!run->cancelled && run->done)
            run->done(std::move(observation));
        run->done = nullptr;
    };
    // After every wait: cancelled or no longer current ends the run without a result.
    auto dropped = [this, run, finish] {
        if (run->cancelled || !isCurrentProjectSemanticRequest(run->request)) {
            finish(std::nullopt);
            return true;
        }
        return false;
    };
    auto make = [this, run](const std::vector<ProjectAffinityObservation>& history,
                    const std::optional<Theme>& currentTheme,
                    const std::optional<ProjectSemanticLearningResult>& result) {
        return ProjectRecommendationObservation::make(run->request.blockID, currentTheme, run->request.signature,
            run->request.projects, history, run->now, result, run->request.configuration.generation,
            randomIdentifier());
    };
    auto complete = [this, run, finish](ProjectRecommendationObservation observation) {
        m_semanticRequests = { { run->request.blockID, run->request } };
        m_semanticRecommendations = { { run->request.blockID, observation } };
        finish(std::move(observation));
    };

    // The history-free assessment of a block still waiting for review.
    auto pairStep = [this, run, self, dropped, make, complete] {
        ProjectRecommendationObservation personal = *run->personal;
        const TimeBlock* block = todayBlock(todayFlow(), run->request.blockID);
        const bool ownCase = std::any_of(run->request.history.begin(), run->request.history.end(),
            [&](const ProjectAffinityObservation& o) { return o.blockID == run->request.blockID; });
        if (run->request.currentTheme || ownCase || !block || !waitsForReview(block->state)) {
            complete(std::move(personal));
            return;
        }
        const std::stop_token token = run->stop.get_token();
        m_workers->learn([run, self, token, dropped, make, complete, this](ProjectSemanticLearner& learner) {
            auto result = std::make_shared<ProjectSemanticLearningResult>(learner.assess(run->request.signature,
                run->request.blockID, run->request.projects, {}, run->now, token));
            ProjectLearningWorkers::deliver(self, [this, run, result, dropped, make, complete] {
                if (dropped())
                    return;
                const TimeBlock* block = todayBlock(todayFlow(), run->request.blockID);
                const ProjectRecommendationObservation withoutHistory = make({}, std::nullopt, *result);
                ProjectRecommendationObservation personal = *run->personal;
                personal.trace.evaluationPair = ProjectEvaluationPairing::make(personal.trace,
                    *run->personalResult, withoutHistory.trace, run->request.signature, block->startAt,
                    block->endAt, run->now);
                complete(std::move(personal));
            });
        });
    };

    auto assessStep = [this, run, self, dropped, make, pairStep] {
        // An equal request already answered: its observation stands.
        const auto cachedRequest = m_semanticRequests.find(run->request.blockID);
        const auto cached = m_semanticRecommendations.find(run->request.blockID);
        if (cachedRequest != m_semanticRequests.end() && cachedRequest->second == run->request
            && cached != m_semanticRecommendations.end()) {
            const ProjectRecommendationObservation observation = cached->second;
            if (!run->cancelled && run->done)
                run->done(observation);
            run->done = nullptr;
            return;
        }
        run->now = m_context.now();
        const std::stop_token token = run->stop.get_token();
        m_workers->learn([run, self, token, dropped, make, pairStep](ProjectSemanticLearner& learner) {
            auto result = std::make_shared<ProjectSemanticLearningResult>(learner.assess(run->request.signature,
                run->request.blockID, run->request.projects, run->request.history, run->now, token));
            ProjectLearningWorkers::deliver(self, [run, result, dropped, make, pairStep] {
                if (dropped())
                    return;
                run->personalResult = *result;
                run->personal = make(run->request.history, run->request.currentTheme, *result);
                pairStep();
            });
        });
    };

    auto start = [this, run, self, dropped, make, finish, assessStep] {
        if (dropped())
            return;
        if (!canUseProjectLearning()) {
            run->now = m_context.now();
            finish(make({}, run->request.currentTheme, std::nullopt));
            return;
        }
        const ProjectLearningConfiguration configuration = run->request.configuration;
        m_workers->learn([run, self, configuration, dropped, assessStep, this](ProjectSemanticLearner& learner) {
            bool configured = true;
            try {
                learner.configure(configuration);
            } catch (...) {
                configured = false;
            }
            ProjectLearningWorkers::deliver(self, [this, run, configured, dropped, assessStep] {
                if (!configured) {
                    if (isCurrentProjectSemanticRequest(run->request))
                        setProjectLearningIssue(cacheIssue);
                    if (!run->cancelled && run->done)
                        run->done(std::nullopt);
                    run->done = nullptr;
                    return;
                }
                if (dropped())
                    return;
                assessStep();
            });
        });
    };
    // The first step runs after the caller returns, like every later one.
    ProjectLearningWorkers::deliver(self, start);
    return [run] {
        run->cancelled = true;
        run->done = nullptr;
        run->stop.request_stop();
    };
}

// --- preparation ---

void ProjectLearningStore::scheduleProjectLearningPreparation()
{
    m_preparationTimer.reset();
    if (m_preparationStop) {
        m_preparationStop->request_stop();
        m_preparationStop.reset();
    }
    if (m_isUpdatingProjectLearning || m_projectLearningConfiguration.generation < 0 || m_projectLearningIssue)
        return;
    ++m_projectLearningPreparationCount;
    m_preparationTimer = std::make_unique<QTimer>();
    m_preparationTimer->setSingleShot(true);
    m_preparationTimer->setTimerType(Qt::PreciseTimer);
    // What the preparation works on is read now; a burst of changes within 150 ms makes one
    // preparation, with the state of the last.
    QObject::connect(m_preparationTimer.get(), &QTimer::timeout, this,
        [this, history = m_projectAffinityObservations, projects = todayFlow().themes,
            configuration = m_projectLearningConfiguration] {
            startProjectLearningPreparation(history, projects, configuration);
        });
    m_preparationTimer->start(150);
}

void ProjectLearningStore::startProjectLearningPreparation(const std::vector<ProjectAffinityObservation>& history,
    const std::vector<Theme>& projects, const ProjectLearningConfiguration& configuration)
{
    auto stop = std::make_shared<std::stop_source>();
    m_preparationStop = stop;
    ++m_projectLearningPreparationRunCount;
    const QDateTime at = m_context.now();
    const QPointer<QObject> self(this);
    m_workers->learn([=, this](ProjectSemanticLearner& learner) {
        if (stop->stop_requested())
            return;
        try {
            learner.configure(configuration);
        } catch (...) {
            ProjectLearningWorkers::deliver(self, [this, stop, configuration] {
                if (!stop->stop_requested() && m_projectLearningConfiguration == configuration)
                    setProjectLearningIssue(cacheIssue);
            });
            return;
        }
        if (stop->stop_requested())
            return;
        learner.prepare(history, projects, configuration, at, stop->get_token());
    });
}

// --- receipts ---

void ProjectLearningStore::synchronizeProjectLearningReceipts(std::function<void(bool)> done)
{
    const ProjectLearningConfiguration snapshot = m_projectLearningConfiguration;
    const QPointer<QObject> self(this);
    m_workers->trace([=, this](ProjectRecommendationTraceStore& traces) {
        bool accepted = true;
        try {
            traces.configure(snapshot);
        } catch (...) {
            accepted = false;
        }
        ProjectLearningWorkers::deliver(self, [this, accepted, snapshot, done] {
            const bool unchanged = m_projectLearningConfiguration == snapshot;
            if (!accepted && unchanged)
                setProjectLearningIssue(receiptIssue);
            if (done)
                done(accepted && unchanged);
        });
    });
}

void ProjectLearningStore::recordProjectRecommendationTrace(const ProjectRecommendationTrace& trace, std::function<void()> done)
{
    auto finished = [done] {
        if (done)
            done();
    };
    auto applies = [this, trace] {
        return canUseProjectLearning() && trace.learningGeneration
            && *trace.learningGeneration == m_projectLearningConfiguration.generation;
    };
    if (!applies()) {
        finished();
        return;
    }
    const QPointer<QObject> self(this);
    synchronizeProjectLearningReceipts([this, self, trace, applies, finished](bool synchronized) {
        if (!synchronized || !applies()) {
            finished();
            return;
        }
        m_workers->trace([self, trace, finished](ProjectRecommendationTraceStore& traces) {
            traces.record(trace);
            ProjectLearningWorkers::deliver(self, finished);
        });
    });
}

void ProjectLearningStore::enqueueProjectReceipt(std::function<void(std::function<void()>)> write)
{
    m_receipts.push_back(std::move(write));
    if (!m_receiptRunning)
        runNextProjectReceipt();
}

void ProjectLearningStore::runNextProjectReceipt()
{
    if (m_receipts.empty()) {
        m_receiptRunning = false;
        return;
    }
    m_receiptRunning = true;
    auto write = std::move(m_receipts.front());
    m_receipts.pop_front();
    const QPointer<QObject> self(this);
    write([this, self] {
        if (self)
            runNextProjectReceipt();
    });
}

void ProjectLearningStore::recordProjectRecommendationPresentation(const ProjectRecommendationTrace& trace)
{
    // Each receipt starts after the one before ended, so a presentation is stored before a
    // later decision can label it.
    enqueueProjectReceipt(
        [this, trace](std::function<void()> next) { recordProjectRecommendationTrace(trace, std::move(next)); });
}

void ProjectLearningStore::recordProjectEvaluationDecision(const QUuid& blockID, const std::optional<QUuid>& projectID)
{
    if (!canUseProjectLearning())
        return;
    const ProjectLearningConfiguration snapshot = m_projectLearningConfiguration;
    const QDateTime at = m_context.now();
    enqueueProjectReceipt([this, blockID, projectID, snapshot, at](std::function<void()> next) {
        const QPointer<QObject> self(this);
        synchronizeProjectLearningReceipts([=, this](bool synchronized) {
            if (!synchronized || !(m_projectLearningConfiguration == snapshot) || !canUseProjectLearning()) {
                next();
                return;
            }
            m_workers->trace([=](ProjectRecommendationTraceStore& traces) {
                traces.recordPrimaryDecision(blockID, projectID, at, snapshot.generation);
                ProjectLearningWorkers::deliver(self, next);
            });
        });
    });
}

// --- recording the user's choices ---

// One choice per block, one rejection per block and project: writing again replaces it.
static ProjectAffinityObservation observationOf(const QUuid& projectID, const TimeBlock& block,
    ProjectAffinityObservationSource source, ProjectAffinitySignature signature, const QDateTime& now)
{
    QStringList parts { block.id.toString(QUuid::WithoutBraces).toUpper() };
    if (source == ProjectAffinityObservationSource::recommendationRejection)
        parts << projectID.toString(QUuid::WithoutBraces).toUpper() << QStringLiteral("rejected");
    ProjectAffinityObservation observation;
    observation.id = StableID::uuid(QStringLiteral("project-affinity-observation"), parts);
    observation.projectID = projectID;
    observation.blockID = block.id;
    observation.source = source;
    observation.signature = std::move(signature);
    observation.createdAt = now;
    return observation;
}

void ProjectLearningStore::saveProjectAffinityObservation(ProjectAffinityObservation observation)
{
    // A signature without apps, subjects or labels teaches nothing: silently not written.
    if (!hasEvidence(observation.signature))
        return;
    const bool rejection = observation.source == ProjectAffinityObservationSource::recommendationRejection;
    try {
        if (m_context.repository()->isReadOnly())
            throw PersistenceError::sqlite(
                QStringLiteral("Read-only repository cannot save Project affinity observations."));
        m_context.repository()->saveProjectAffinityObservation(observation, m_projectLearningConfiguration.generation);
    } catch (...) {
        m_context.reportStorageFailure(affinityOperation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return;
    }
    // Memory mirrors what the repository kept, one assignment per step.
    auto list = m_projectAffinityObservations;
    std::erase_if(list, [&](const ProjectAffinityObservation& o) {
        if (rejection)
            return o.id == observation.id
                || (o.blockID == observation.blockID && o.projectID == observation.projectID
                    && o.source == ProjectAffinityObservationSource::manualSelection);
        return o.blockID == observation.blockID
            && (o.source == ProjectAffinityObservationSource::manualSelection || o.projectID == observation.projectID);
    });
    setProjectAffinityObservations(list);
    list.insert(list.begin(), std::move(observation));
    setProjectAffinityObservations(list);
    if (list.size() > observationLimit) {
        list.resize(observationLimit);
        setProjectAffinityObservations(std::move(list));
    }
    m_context.reportStorageSuccess(affinityOperation);
}

void ProjectLearningStore::recordProjectAffinitySelection(const QUuid& projectID, const TimeBlock& block)
{
    recordProjectEvaluationDecision(block.id, projectID);
    if (!canUseProjectLearning() || !m_context.repository())
        return;
    saveProjectAffinityObservation(observationOf(
        projectID, block, ProjectAffinityObservationSource::manualSelection, projectAffinitySignature(block), m_context.now()));
}

void ProjectLearningStore::recordProjectAffinityRejection(
    const QUuid& projectID, const TimeBlock& block, const std::optional<ProjectAffinitySignature>& storedSignature)
{
    if (!canUseProjectLearning() || !m_context.repository())
        return;
    saveProjectAffinityObservation(observationOf(projectID, block,
        ProjectAffinityObservationSource::recommendationRejection,
        storedSignature ? *storedSignature : projectAffinitySignature(block), m_context.now()));
}

void ProjectLearningStore::recordProjectAffinityClearing(const TimeBlock& block)
{
    recordProjectEvaluationDecision(block.id, std::nullopt);
    for (const ProjectAffinityObservation& o : m_projectAffinityObservations) {
        if (o.blockID == block.id && o.source == ProjectAffinityObservationSource::manualSelection
            && o.signature.evidenceVersion == ProjectAffinitySignature::currentEvidenceVersion) {
            // The rejection keeps the evidence under which the project was chosen.
            const ProjectAffinityObservation chosen = o;
            recordProjectAffinityRejection(chosen.projectID, block, chosen.signature);
            return;
        }
    }
}
