#pragma once

#include "app/inspector/InspectorStore.h"
#include "app/inspector/KeyedBackgroundTask.h"
#include "app/inspector/PendingProjectRecommendation.h"
#include "app/inspector/ProjectRecommendationRecords.h"
#include "app/inspector/TimeBlockDetailEvidenceLoadState.h"
#include "app/inspector/TimeBlockInspectorKeys.h"

#include <QObject>
#include <QString>
#include <QUuid>

#include <optional>

// The inspector's state while the drawer shows it: the drafts of its editors, the evidence
// tab, and the three background loaders with what they loaded for the selected block. It
// follows the store: when the selected block changes it resets, and on every change it
// re-reads the three request keys, so each loader restarts exactly when its key changes. A
// result is written only on the main thread and only while its key is still current and its
// block still selected. Never persisted.
class TimeBlockInspectorState : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds splitCheckDelay { 120 };
    inline static const QString firstTab = QStringLiteral("窗口标题");

    explicit TimeBlockInspectorState(InspectorStore& store, QObject* parent = nullptr);
    ~TimeBlockInspectorState() override;

    InspectorStore& store() const { return m_store; }

    // Reads the store again: follows a change of the selected block or focus session, then
    // restarts the loaders whose keys changed. Connected to the store's `changed`.
    void refresh();

    // --- request keys, computed from the current state ---
    std::optional<TimeBlockDetailEvidenceRequestKey> evidenceRequestKey() const;
    std::optional<ProjectSemanticRequest> semanticRequestKey() const;
    std::optional<TimeBlockAutomaticSplitRequestKey> automaticSplitRequestKey() const;

    // --- loaded results ---
    const TimeBlockDetailEvidenceLoadState& evidenceLoadState() const { return m_evidenceLoadState; }
    const TimeBlockAutomaticSplitAvailability& automaticSplitAvailability() const { return m_splitAvailability; }
    // The evidence computation of this block failed; cleared by a new run.
    bool evidenceFailed(const QUuid& blockID) const { return m_evidenceFailedBlockID == blockID; }

    const std::optional<ProjectRecommendationObservation>& semanticObservation() const { return m_semanticObservation; }
    const std::optional<ProjectSemanticRequest>& semanticObservationKey() const { return m_semanticObservationKey; }
    const std::optional<QUuid>& semanticLoadingBlockID() const { return m_semanticLoadingBlockID; }
    const std::optional<ProjectRecommendationTrace>& projectRecommendationTrace() const { return m_trace; }
    const PendingProjectRecommendationState& pendingProjectRecommendation() const { return m_pending; }

    // Resolves and shows the recommendation in the pending editor, unless the user already
    // decided the primary project; records the presentation once.
    void applyProjectPresentation(
        const ProjectRecommendationObservation& observation, const std::optional<QString>& existingThemeName);

    // --- drafts of the editors ---
    QString selectedTab;
    QString descriptionDraft;
    std::optional<QUuid> editingSuggestionId;
    QString suggestionDescription;
    QString suggestionThemeName;
    QString suggestionSecondaryThemeName;
    double suggestionPrimaryFraction = 1.0;
    TimeBlockLabel suggestionLabel = TimeBlockLabel::unclear;

    // Fills the suggestion editor from the suggestion, the block and the current
    // recommendation; without `force` it keeps an editor already prepared for it.
    void prepareSuggestionEditor(const TimeBlock& block, const TimeBlockSuggestion& suggestion, bool force);
    // The user adopted the hinted project, or decided (chose or cleared) the primary project.
    void adoptRecommendation(const Theme& project);
    void recordExplicitPrimaryDecision(const std::optional<QUuid>& projectID);
    // The allocation confirmed in the pending editor's project control.
    void confirmSuggestionAllocation(
        const std::optional<QUuid>& primaryID, const std::optional<QUuid>& secondaryID, double primaryFraction);
    // Accepts the pending suggestion with the edited values and records the user's project
    // choice in the trace; returns what the store answered.
    bool acceptPendingSuggestion(const TimeBlock& block);
    // Hides the block as rejected, recording the skipped recommendation first.
    void rejectBlock(const TimeBlock& block);

    const std::optional<QUuid>& shownBlockID() const { return m_selectedBlockID; }

Q_SIGNALS:
    // Something the views show changed.
    void changed();

private:
    void selectionChanged(const std::optional<TimeBlock>& block);
    void startEvidence(const std::optional<TimeBlockDetailEvidenceRequestKey>& key);
    void startSemantic(const std::optional<ProjectSemanticRequest>& key);
    void startSplit(const std::optional<TimeBlockAutomaticSplitRequestKey>& key);
    void restartLoaders();
    void recordTraceLater(const ProjectRecommendationTrace& trace);

    InspectorStore& m_store;
    bool m_initialised = false;
    std::optional<QUuid> m_selectedBlockID;
    std::optional<QUuid> m_selectedFocusSessionID;
    std::optional<QUuid> m_semanticRunToken;

    TimeBlockDetailEvidenceLoadState m_evidenceLoadState;
    std::optional<QUuid> m_evidenceFailedBlockID;
    TimeBlockAutomaticSplitAvailability m_splitAvailability;
    std::optional<ProjectRecommendationObservation> m_semanticObservation;
    std::optional<ProjectSemanticRequest> m_semanticObservationKey;
    std::optional<QUuid> m_semanticLoadingToken;
    std::optional<QUuid> m_semanticLoadingBlockID;
    std::optional<ProjectRecommendationTrace> m_trace;
    PendingProjectRecommendationState m_pending;

    KeyedBackgroundTask<TimeBlockDetailEvidenceRequestKey, TimeBlockEvidenceProjection> m_evidenceTask;
    KeyedBackgroundTask<ProjectSemanticRequest, std::optional<ProjectRecommendationObservation>> m_semanticTask;
    KeyedBackgroundTask<TimeBlockAutomaticSplitRequestKey, bool> m_splitTask;
};
