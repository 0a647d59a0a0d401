#pragma once

#include "app/inspector/InspectorStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <vector>

// A gate a background job waits at until the test opens it with an answer or an error.
template <class Result>
class JobGate {
public:
    void open(Result value)
    {
        std::lock_guard lock(m_mutex);
        m_value = std::move(value);
        m_open = true;
        m_condition.notify_all();
    }
    void fail(const QString& message)
    {
        std::lock_guard lock(m_mutex);
        m_error = message;
        m_open = true;
        m_condition.notify_all();
    }
    Result wait(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        // Wakes on the stop request too, so a cancelled job frees its pool thread.
        m_condition.wait(lock, stop, [&] { return m_open; });
        if (!m_open)
            throw KeyedTaskCancelled {};
        if (m_error)
            throw std::runtime_error(m_error->toStdString());
        return *m_value;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_condition;
    bool m_open = false;
    std::optional<Result> m_value;
    std::optional<QString> m_error;
};

// The store the inspector sees in tests: plain published values, every operation recorded
// by name with its arguments, background jobs that wait at a gate the test opens.
class FakeInspectorStore : public InspectorStore {
public:
    // A wait the test never opened ends with its store.
    ~FakeInspectorStore() override
    {
        for (const auto& stop : m_gateStops)
            stop->request_stop();
        m_gatePool.waitForDone();
    }
    TodayZedeRiviViewState flow;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::uint64_t revision = 0;
    TimeBlockGranularityProfile granularity = TimeBlockGranularityProfile::balanced;
    SettingsViewState settingsValue;
    std::map<QUuid, TimeBlockSuggestionRequestState> requestStates;
    std::optional<TimeBlockDescriptionBatchState> batchState;
    std::set<QUuid> inFlight;
    std::set<QUuid> selectedIDs;
    std::optional<ProjectedFocusSession> focusProjection;
    int regenerationCount = 0;
    QString regenerationActionText = QStringLiteral("重新生成描述 0");
    std::optional<QString> regenerationResultText;
    bool canMergeSelection = false;
    std::map<QUuid, TimeBlock> previousNeighbours;
    std::map<QUuid, TimeBlock> nextNeighbours;
    std::vector<ProjectAffinityRecommendation> recommendations;
    bool learningUsable = true;
    std::vector<ProjectAffinityObservation> observations;
    ProjectLearningConfiguration learningConfiguration;
    bool acceptAnswer = true;

    // Every job started, per kind, in order; each waits at its own gate.
    std::vector<std::shared_ptr<JobGate<TimeBlockEvidenceProjection>>> evidenceGates;
    std::vector<QUuid> evidenceBlocks;
    std::vector<std::shared_ptr<JobGate<bool>>> splitGates;
    std::vector<std::shared_ptr<JobGate<std::optional<ProjectRecommendationObservation>>>> recommendationGates;
    std::vector<ProjectSemanticRequest> recommendationRequests;

    // The operations called, by name, with their arguments as text.
    QStringList calls;
    std::vector<ProjectRecommendationTrace> recordedTraces;
    std::vector<ProjectRecommendationTrace> presentedTraces;

    struct AcceptCall {
        QUuid blockID;
        QString description;
        std::optional<QString> themeName;
        TimeBlockLabel label;
        bool explicitProject;
        std::optional<QUuid> rejected;
        std::optional<QString> secondary;
        double fraction;
    };
    std::vector<AcceptCall> accepts;

    FakeInspectorStore()
    {
        flow.now = clock;
        m_gatePool.setMaxThreadCount(256);
    }

    void publish() { Q_EMIT changed(); }

    const TodayZedeRiviViewState& todayFlow() const override { return flow; }
    QDateTime now() const override { return clock; }
    Calendar calendar() const override { return Calendar(QStringLiteral("UTC")); }
    std::uint64_t evidenceRevision() const override { return revision; }
    TimeBlockGranularityProfile timeBlockGranularity() const override { return granularity; }
    const SettingsViewState& settings() const override { return settingsValue; }
    std::optional<TimeBlockSuggestionRequestState> suggestionRequestState(const QUuid& id) const override
    {
        auto found = requestStates.find(id);
        return found == requestStates.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<TimeBlockDescriptionBatchState> descriptionRegenerationBatchState() const override
    {
        return batchState;
    }
    std::set<QUuid> manualOnlineSuggestionInFlightBlockIds() const override { return inFlight; }
    std::vector<TimeBlock> selectedTimeBlocks() const override
    {
        std::vector<TimeBlock> result;
        for (const auto& block : flow.blocks) {
            if (selectedIDs.count(block.id) && block.state != TimeBlockState::skipped)
                result.push_back(block);
        }
        return result;
    }
    std::optional<ProjectedFocusSession> selectedFocusProjection() const override { return focusProjection; }
    int selectedDescriptionRegenerationCount() const override { return regenerationCount; }
    QString selectedDescriptionRegenerationActionText() const override { return regenerationActionText; }
    std::optional<QString> selectedDescriptionRegenerationResultText() const override { return regenerationResultText; }
    bool canMergeSelectedTimeBlocks() const override { return canMergeSelection; }
    std::optional<TimeBlock> mergeablePreviousBlock(const TimeBlock& block) const override
    {
        auto found = previousNeighbours.find(block.id);
        return found == previousNeighbours.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<TimeBlock> mergeableNextBlock(const TimeBlock& block) const override
    {
        auto found = nextNeighbours.find(block.id);
        return found == nextNeighbours.end() ? std::nullopt : std::optional(found->second);
    }
    std::vector<ProjectAffinityRecommendation> projectRecommendations(const TimeBlock&) const override
    {
        return recommendations;
    }
    bool canUseProjectLearning() const override { return learningUsable; }
    std::vector<ProjectAffinityObservation> projectAffinityObservations() const override { return observations; }
    ProjectLearningConfiguration projectLearningConfiguration() const override { return learningConfiguration; }
    ThemeColorToken suggestedProjectColor() const override { return ThemeColorToken::plum; }

    // Answers on the main thread once the test opens the projection's gate, like the store.
    std::function<void()> evidenceProjectionAsync(const TimeBlock& block,
        std::function<void(TimeBlockEvidenceProjection)> answer, std::function<void(const QString&)> failed) const override
    {
        auto gate = std::make_shared<JobGate<TimeBlockEvidenceProjection>>();
        auto* self = const_cast<FakeInspectorStore*>(this);
        self->evidenceGates.push_back(gate);
        self->evidenceBlocks.push_back(block.id);
        return answerFromGate(gate, std::move(answer), std::move(failed));
    }
    // Answers on the main thread once the test opens the check's gate, like the store.
    std::function<void()> checkAutomaticSplit(
        const QUuid&, std::function<void(bool)> answer, std::function<void(const QString&)> failed) override
    {
        auto gate = std::make_shared<JobGate<bool>>();
        splitGates.push_back(gate);
        return answerFromGate(gate, std::move(answer), std::move(failed));
    }

    // Waits on a pool thread for the gate, then answers (or fails) on the main thread;
    // returns the cancel function, which frees the waiting thread.
    template <class Result>
    std::function<void()> answerFromGate(std::shared_ptr<JobGate<Result>> gate, std::function<void(Result)> answer,
        std::function<void(const QString&)> failed) const
    {
        auto stop = std::make_shared<std::stop_source>();
        m_gateStops.push_back(stop);
        QObject* receiver = const_cast<FakeInspectorStore*>(this);
        (void)QtConcurrent::run(&m_gatePool, [gate, stop, answer, failed, receiver] {
            try {
                Result value = gate->wait(stop->get_token());
                QMetaObject::invokeMethod(
                    receiver, [answer, stop, value = std::move(value)] {
                        if (!stop->stop_requested())
                            answer(value);
                    },
                    Qt::QueuedConnection);
            } catch (const KeyedTaskCancelled&) {
            } catch (const std::exception& error) {
                const QString message = QString::fromUtf8(error.what());
                QMetaObject::invokeMethod(receiver, [failed, message] { failed(message); }, Qt::QueuedConnection);
            }
        });
        return [stop] { stop->request_stop(); };
    }
    // Answers on the main thread once the test opens the request's gate, like the store.
    std::function<void()> projectRecommendationObservation(const ProjectSemanticRequest& request,
        std::function<void(std::optional<ProjectRecommendationObservation>)> answer) override
    {
        auto gate = std::make_shared<JobGate<std::optional<ProjectRecommendationObservation>>>();
        recommendationGates.push_back(gate);
        recommendationRequests.push_back(request);
        auto stop = std::make_shared<std::stop_source>();
        m_gateStops.push_back(stop);
        QObject* receiver = this;
        (void)QtConcurrent::run(&m_gatePool, [gate, stop, answer, receiver] {
            try {
                auto value = gate->wait(stop->get_token());
                QMetaObject::invokeMethod(receiver, [answer, value] { answer(value); }, Qt::QueuedConnection);
            } catch (...) {
            }
        });
        return [stop] { stop->request_stop(); };
    }

    void clearZedeRiviSelection() override { calls << QStringLiteral("clearZedeRiviSelection"); }
    void requestTimeBlockNote(const std::optional<QUuid>& id) override
    {
        calls << QStringLiteral("requestTimeBlockNote ") + (id ? id->toString() : QString());
    }
    void updateBlockDescription(const QUuid& id, const QString& text, const QDateTime&) override
    {
        calls << QStringLiteral("updateBlockDescription ") + id.toString() + QLatin1Char(' ') + text;
    }
    void updateBlockProjectAllocation(const QUuid& id, const std::optional<QUuid>& primary,
        const std::optional<QUuid>& secondary, double fraction) override
    {
        calls << QStringLiteral("updateBlockProjectAllocation %1 %2 %3 %4")
                     .arg(id.toString(), primary ? primary->toString() : QString(),
                         secondary ? secondary->toString() : QString())
                     .arg(fraction);
    }
    void updateBlockLabel(const QUuid& id, TimeBlockLabel label) override
    {
        calls << QStringLiteral("updateBlockLabel ") + id.toString() + QLatin1Char(' ') + Json::enumName(label);
    }
    std::optional<Theme> createProject(const QString& name, ThemeColorToken) override
    {
        calls << QStringLiteral("createProject ") + name;
        return std::nullopt;
    }
    void confirmBlock(const QUuid& id) override { calls << QStringLiteral("confirmBlock ") + id.toString(); }
    void keepMergeSeparate(const QUuid& id) override { calls << QStringLiteral("keepMergeSeparate ") + id.toString(); }
    void classifyIdleBlock(const QUuid& id, const QString& option) override
    {
        calls << QStringLiteral("classifyIdleBlock ") + id.toString() + QLatin1Char(' ') + option;
    }
    void settleHiddenBlock(const QUuid& id, const QString& statusText, const QString&, const QString& note,
        const QString& correction, bool advances) override
    {
        calls << QStringLiteral("settleHiddenBlock %1 %2 %3 %4 %5")
                     .arg(id.toString(), statusText, note, correction, advances ? QStringLiteral("advances")
                                                                                 : QStringLiteral("stays"));
    }
    void regenerateSuggestion(const QUuid& id) override { calls << QStringLiteral("regenerateSuggestion ") + id.toString(); }
    void requestManualSuggestion(const QUuid& id, bool force, const std::optional<QUuid>&) override
    {
        calls << QStringLiteral("requestManualSuggestion ") + id.toString()
                + (force ? QStringLiteral(" force") : QStringLiteral(" plain"));
    }
    bool acceptSuggestion(const QUuid& id, const QString& description, const std::optional<QString>& themeName,
        TimeBlockLabel label, bool explicitProject, const std::optional<QUuid>& rejected,
        const std::optional<QString>& secondary, double fraction, const QDateTime&) override
    {
        calls << QStringLiteral("acceptSuggestion ") + id.toString();
        accepts.push_back({ id, description, themeName, label, explicitProject, rejected, secondary, fraction });
        return acceptAnswer;
    }
    void recordProjectRecommendationTrace(const ProjectRecommendationTrace& trace) override
    {
        recordedTraces.push_back(trace);
    }
    void recordProjectRecommendationPresentation(const ProjectRecommendationTrace& trace) override
    {
        presentedTraces.push_back(trace);
    }
    void mergeBlockWithPrevious(const TimeBlock& b) override { calls << QStringLiteral("mergeBlockWithPrevious ") + b.id.toString(); }
    void mergeBlockWithNext(const TimeBlock& b) override { calls << QStringLiteral("mergeBlockWithNext ") + b.id.toString(); }
    void automaticallySplitBlock(const TimeBlock& b) override { calls << QStringLiteral("automaticallySplitBlock ") + b.id.toString(); }
    void acceptSelectedTimeBlocks() override { calls << QStringLiteral("acceptSelectedTimeBlocks"); }
    void rejectSelectedTimeBlocks() override { calls << QStringLiteral("rejectSelectedTimeBlocks"); }
    void mergeSelectedTimeBlocks() override { calls << QStringLiteral("mergeSelectedTimeBlocks"); }
    void regenerateSelectedTimeBlockDescriptions() override
    {
        calls << QStringLiteral("regenerateSelectedTimeBlockDescriptions");
    }
    void updateSelectedTimeBlockTheme(const std::optional<QUuid>& id) override
    {
        calls << QStringLiteral("updateSelectedTimeBlockTheme ") + (id ? id->toString() : QString());
    }
    void openVisualContextSettings() override { calls << QStringLiteral("openVisualContextSettings"); }
    void recheckPermissions() override { calls << QStringLiteral("recheckPermissions"); }

private:
    // The gates' waits hold threads of a pool of their own: one the test never opens must not
    // hold a thread of the global pool, whose threads Qt's raster painting waits for (on one
    // or two cores the pool has one or two).
    mutable QThreadPool m_gatePool;
    mutable std::vector<std::shared_ptr<std::stop_source>> m_gateStops;
};

// Runs the event loop until `done` holds or two seconds pass; answers whether it held.
inline bool waitUntil(const std::function<bool()>& done, int milliseconds = 2000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Lets queued deliveries of finished jobs arrive.
inline void settle(int milliseconds = 30)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
}

inline TimeBlock makeBlock(int index, TimeBlockState state = TimeBlockState::needsConfirmation)
{
    TimeBlock block;
    block.id = QUuid(QStringLiteral("{00000000-0000-4000-8000-%1}").arg(index, 12, 10, QLatin1Char('0')));
    block.startAt = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC).addSecs(index * 3600);
    block.endAt = block.startAt.addSecs(45 * 60);
    block.title = QStringLiteral("Block %1").arg(index);
    block.state = state;
    return block;
}

inline TimeBlockEvidenceProjection projectionWithTitle(const QString& title)
{
    TimeBlockEvidenceProjection projection;
    projection.titles.push_back({ title, QStringLiteral("App"), 60, 1 });
    projection.projectAffinitySignature = ProjectAffinitySignature {};
    return projection;
}
