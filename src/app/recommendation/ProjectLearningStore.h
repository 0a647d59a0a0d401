#pragma once

#include "app/inspector/ProjectRecommendationRecords.h"
#include "app/store/StorePublish.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/recommendation/ProjectAffinityObservation.h"
#include "core/recommendation/ProjectLearningConfiguration.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class LearningTaskExecutor;
class ProjectLearningWorkers;
class QTimer;
class StoreContext;

// Project learning: the user's saved project choices as evidence, the learner's preparation
// and semantic answers, and the recommendation receipts. Main thread only; the learner and the
// receipts run on their own workers. `AppStore` owns the one instance and hands it out.
class ProjectLearningStore : public QObject {
    Q_OBJECT

public:
    // What learning needs of the shown day, wired by `AppStore`.
    struct Links {
        // The shown day: its blocks, projects and now.
        std::function<const TodayZedeRiviViewState&()> todayFlow;
        // The signature of a block's evidence over the day's events (none: no evidence).
        std::function<std::optional<ProjectAffinitySignature>(const TimeBlock&)> evidenceSignature;
        // Raised whenever the day's events change.
        std::function<quint64()> evidenceRevision;
    };

    // `folder` holds the vector cache and the traces (empty: nothing on disk); absent
    // executors get a thread each. Nothing touches a file before the first configuration.
    ProjectLearningStore(StoreContext& context, Links links, const QString& folder,
        std::shared_ptr<LearningTaskExecutor> learningExecutor, std::shared_ptr<LearningTaskExecutor> traceExecutor,
        QObject* parent = nullptr);
    ~ProjectLearningStore() override;

    // --- published state ---
    const std::vector<ProjectAffinityObservation>& projectAffinityObservations() const { return m_projectAffinityObservations; }
    const ProjectLearningConfiguration& projectLearningConfiguration() const { return m_projectLearningConfiguration; }
    const std::optional<QString>& projectLearningIssue() const { return m_projectLearningIssue; }
    const bool& isUpdatingProjectLearning() const { return m_isUpdatingProjectLearning; }

    // Runs its observer after storing the value: the learner is prepared again.
    void setProjectAffinityObservations(std::vector<ProjectAffinityObservation> value);
    void setProjectLearningConfiguration(ProjectLearningConfiguration value) { storePublish(*this, m_projectLearningConfiguration, std::move(value), &ProjectLearningStore::projectLearningConfigurationChanged); }
    void setProjectLearningIssue(std::optional<QString> value) { storePublish(*this, m_projectLearningIssue, std::move(value), &ProjectLearningStore::projectLearningIssueChanged); }
    void setIsUpdatingProjectLearning(bool value) { storePublish(*this, m_isUpdatingProjectLearning, std::move(value), &ProjectLearningStore::isUpdatingProjectLearningChanged); }

    // The start-up load: the configuration, and its history while learning is on.
    void loadProjectLearning();

    // Learning is on, loaded without a problem and not being updated.
    bool canUseProjectLearning() const;
    // For drawing: the cached semantic answer of the block, none while one is awaited, or the
    // direct evidence's answer without history. Never calls the learner.
    std::vector<ProjectAffinityRecommendation> projectRecommendations(const TimeBlock& block) const;
    // Assesses the block through the learner; `done` hears the observation on the main thread
    // (none: the request was dropped), unless the returned cancel function ran first.
    std::function<void()> projectRecommendationObservation(
        const ProjectSemanticRequest& request, std::function<void(std::optional<ProjectRecommendationObservation>)> done);
    bool isCurrentProjectSemanticRequest(const ProjectSemanticRequest& request) const;
    const std::map<QUuid, ProjectRecommendationObservation>& semanticRecommendations() const { return m_semanticRecommendations; }
    // The signature of the block's evidence (empty when none), remembered per evidence revision.
    ProjectAffinitySignature projectAffinitySignature(const TimeBlock& block) const;

    // A saved project choice becomes learning evidence; failures go to persistenceState.
    void recordProjectAffinitySelection(const QUuid& projectID, const TimeBlock& block);
    void recordProjectAffinityClearing(const TimeBlock& block);
    void recordProjectAffinityRejection(const QUuid& projectID, const TimeBlock& block,
        const std::optional<ProjectAffinitySignature>& storedSignature = std::nullopt);

    // Receipts: the trace store follows the configuration before anything is written to it.
    void synchronizeProjectLearningReceipts(std::function<void(bool)> done);
    void recordProjectRecommendationTrace(const ProjectRecommendationTrace& trace, std::function<void()> done = {});
    void recordProjectRecommendationPresentation(const ProjectRecommendationTrace& trace);
    void recordProjectEvaluationDecision(const QUuid& blockID, const std::optional<QUuid>& projectID);

    // A burst of changes within 150 ms prepares the learner once, with the state of the last.
    void scheduleProjectLearningPreparation();
    // Raised by every start of a preparation, and by each that reached the learner (tests watch them).
    int projectLearningPreparationCount() const { return m_projectLearningPreparationCount; }
    int projectLearningPreparationRunCount() const { return m_projectLearningPreparationRunCount; }
    const ProjectLearningWorkers& projectLearningWorkers() const { return *m_workers; }

Q_SIGNALS:
    void projectAffinityObservationsChanged();
    void projectLearningConfigurationChanged();
    void projectLearningIssueChanged();
    void isUpdatingProjectLearningChanged();

private:
    void startProjectLearningPreparation(const std::vector<ProjectAffinityObservation>& history,
        const std::vector<Theme>& projects, const ProjectLearningConfiguration& configuration);
    void enqueueProjectReceipt(std::function<void(std::function<void()>)> write);
    void runNextProjectReceipt();
    void saveProjectAffinityObservation(ProjectAffinityObservation observation);
    const TodayZedeRiviViewState& todayFlow() const { return m_links.todayFlow(); }

    StoreContext& m_context;
    Links m_links;
    std::vector<ProjectAffinityObservation> m_projectAffinityObservations {};
    ProjectLearningConfiguration m_projectLearningConfiguration { false, -1, 0 };
    std::optional<QString> m_projectLearningIssue {};
    bool m_isUpdatingProjectLearning {};

    std::unique_ptr<ProjectLearningWorkers> m_workers;
    std::unique_ptr<QTimer> m_preparationTimer;
    std::shared_ptr<std::stop_source> m_preparationStop;
    int m_projectLearningPreparationCount = 0;
    int m_projectLearningPreparationRunCount = 0;
    std::map<QUuid, ProjectSemanticRequest> m_semanticRequests;
    std::map<QUuid, ProjectRecommendationObservation> m_semanticRecommendations;
    struct SignatureMemo {
        QDateTime startAt;
        std::optional<QDateTime> endAt;
        std::optional<QDateTime> now; // only for a block that runs to now
        quint64 revision = 0;
        ProjectAffinitySignature signature;
    };
    mutable std::map<QUuid, SignatureMemo> m_signatureMemo;
    std::deque<std::function<void(std::function<void()>)>> m_receipts;
    bool m_receiptRunning = false;
};
