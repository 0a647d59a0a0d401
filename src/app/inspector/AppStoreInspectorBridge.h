#pragma once

#include "app/inspector/InspectorStore.h"

#include <memory>

class AppStore;

// The inspector's view of the central store: every read and operation forwards to
// `AppStore`. Where the store does not offer an operation yet, the member says so and does
// nothing (see the notes on each); connecting it is one line here.
class AppStoreInspectorBridge : public InspectorStore {
    Q_OBJECT
public:
    explicit AppStoreInspectorBridge(AppStore& store, QObject* parent = nullptr);

    AppStore& appStore() const { return m_store; }

    const TodayZedeRiviViewState& todayFlow() const override;
    QDateTime now() const override;
    QDateTime presentNow() const override;
    Calendar calendar() const override;
    std::uint64_t evidenceRevision() const override;
    TimeBlockGranularityProfile timeBlockGranularity() const override;
    const SettingsViewState& settings() const override;
    std::optional<TimeBlockSuggestionRequestState> suggestionRequestState(const QUuid& blockID) const override;
    bool canRequestOnlineDescriptions() const override;
    std::optional<TimeBlockDescriptionBatchState> descriptionRegenerationBatchState() const override;
    std::set<QUuid> manualOnlineSuggestionInFlightBlockIds() const override;
    std::vector<TimeBlock> selectedTimeBlocks() const override;
    std::optional<ProjectedFocusSession> selectedFocusProjection() const override;
    int selectedDescriptionRegenerationCount() const override;
    QString selectedDescriptionRegenerationActionText() const override;
    std::optional<QString> selectedDescriptionRegenerationResultText() const override;
    bool canMergeSelectedTimeBlocks() const override;
    std::optional<TimeBlock> mergeablePreviousBlock(const TimeBlock& block) const override;
    std::optional<TimeBlock> mergeableNextBlock(const TimeBlock& block) const override;
    std::vector<ProjectAffinityRecommendation> projectRecommendations(const TimeBlock& block) const override;
    bool canUseProjectLearning() const override;
    std::vector<ProjectAffinityObservation> projectAffinityObservations() const override;
    ProjectLearningConfiguration projectLearningConfiguration() const override;
    ThemeColorToken suggestedProjectColor() const override;

    std::function<void()> evidenceProjectionAsync(const TimeBlock& block,
        std::function<void(TimeBlockEvidenceProjection)> answer, std::function<void(const QString&)> failed) const override;
    std::function<void()> checkAutomaticSplit(
        const QUuid& blockID, std::function<void(bool)> answer, std::function<void(const QString&)> failed) override;
    std::function<void()> projectRecommendationObservation(const ProjectSemanticRequest& request,
        std::function<void(std::optional<ProjectRecommendationObservation>)> answer) override;

    void clearZedeRiviSelection() override;
    void requestTimeBlockNote(const std::optional<QUuid>& blockID) override;
    void updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now) override;
    void updateBlockProjectAllocation(const QUuid& blockID, const std::optional<QUuid>& primaryThemeID,
        const std::optional<QUuid>& secondaryThemeID, double primaryFraction) override;
    void updateBlockLabel(const QUuid& blockID, TimeBlockLabel label) override;
    std::optional<Theme> createProject(const QString& name, ThemeColorToken color) override;
    void confirmBlock(const QUuid& blockID) override;
    void keepMergeSeparate(const QUuid& blockID) override;
    void classifyIdleBlock(const QUuid& blockID, const QString& option) override;
    void settleHiddenBlock(const QUuid& blockID, const QString& statusText, const QString& confirmationResult,
        const QString& note, const QString& correctionTitle, bool advancesPendingSelection) override;
    void regenerateSuggestion(const QUuid& blockID) override;
    void requestManualSuggestion(const QUuid& blockID, bool forceRegenerate, const std::optional<QUuid>& batchID) override;
    bool acceptSuggestion(const QUuid& blockID, const QString& correctedDescription,
        const std::optional<QString>& themeName, TimeBlockLabel label, bool projectWasExplicitlySelected,
        const std::optional<QUuid>& rejectedRecommendedProjectID, const std::optional<QString>& secondaryThemeName,
        double primaryFraction, const QDateTime& now) override;
    void recordProjectRecommendationTrace(const ProjectRecommendationTrace& trace) override;
    void recordProjectRecommendationPresentation(const ProjectRecommendationTrace& trace) override;
    void mergeBlockWithPrevious(const TimeBlock& block) override;
    void mergeBlockWithNext(const TimeBlock& block) override;
    void automaticallySplitBlock(const TimeBlock& block) override;
    void acceptSelectedTimeBlocks() override;
    void rejectSelectedTimeBlocks() override;
    void mergeSelectedTimeBlocks() override;
    void regenerateSelectedTimeBlockDescriptions() override;
    void updateSelectedTimeBlockTheme(const std::optional<QUuid>& themeID) override;
    void openVisualContextSettings() override;
    void recheckPermissions() override;

private:
    AppStore& m_store;
};
