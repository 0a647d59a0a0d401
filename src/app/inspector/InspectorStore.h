#pragma once

#include "app/inspector/KeyedBackgroundTask.h"
#include "app/inspector/ProjectRecommendationRecords.h"
#include "app/online/TimeBlockSuggestionRequestState.h"
#include "core/Calendar.h"
#include "core/ProjectedFocusSession.h"
#include "core/Theme.h"
#include "core/TimeBlock.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/settings/SettingsViewState.h"
#include "timeline/TimeBlockGranularityProfile.h"
#include "timeline/evidence/TimeBlockEvidenceProjection.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

// What the inspector reads of the central store and the operations it calls, on the main
// thread. The application's implementation forwards every member to `AppStore`
// (AppStoreInspectorBridge); tests give the views a recording double. `changed` tells the
// views to read again.
class InspectorStore : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~InspectorStore() override = default;

    // --- published state ---
    virtual const TodayZedeRiviViewState& todayFlow() const = 0;
    virtual QDateTime now() const = 0; // the wall clock, for operations that take the time
    // The moment an open block runs to wherever it shows: the day's now, moved on by every
    // sample in between its redrafts (`presentNowChanged`).
    virtual QDateTime presentNow() const { return todayFlow().now; }
    virtual Calendar calendar() const = 0;
    virtual std::uint64_t evidenceRevision() const = 0;
    virtual TimeBlockGranularityProfile timeBlockGranularity() const = 0;
    virtual const SettingsViewState& settings() const = 0;
    virtual std::optional<TimeBlockSuggestionRequestState> suggestionRequestState(const QUuid& blockID) const = 0;
    // Whether a description request can be sent at all (a service is configured and allowed).
    virtual bool canRequestOnlineDescriptions() const { return true; }
    virtual std::optional<TimeBlockDescriptionBatchState> descriptionRegenerationBatchState() const = 0;
    virtual std::set<QUuid> manualOnlineSuggestionInFlightBlockIds() const = 0;
    virtual std::vector<TimeBlock> selectedTimeBlocks() const = 0;
    virtual std::optional<ProjectedFocusSession> selectedFocusProjection() const = 0;
    virtual int selectedDescriptionRegenerationCount() const = 0;
    virtual QString selectedDescriptionRegenerationActionText() const = 0;
    virtual std::optional<QString> selectedDescriptionRegenerationResultText() const = 0;
    virtual bool canMergeSelectedTimeBlocks() const = 0;
    virtual std::optional<TimeBlock> mergeablePreviousBlock(const TimeBlock& block) const = 0;
    virtual std::optional<TimeBlock> mergeableNextBlock(const TimeBlock& block) const = 0;
    virtual std::vector<ProjectAffinityRecommendation> projectRecommendations(const TimeBlock& block) const = 0;
    virtual bool canUseProjectLearning() const = 0;
    virtual std::vector<ProjectAffinityObservation> projectAffinityObservations() const = 0;
    virtual ProjectLearningConfiguration projectLearningConfiguration() const = 0;
    virtual ThemeColorToken suggestedProjectColor() const = 0;

    // The selected block: the first of today's blocks with the selected identifier.
    std::optional<TimeBlock> selectedBlock() const;
    // Today's block with this identifier.
    std::optional<TimeBlock> block(const QUuid& id) const;

    // --- background work: copies taken on the main thread, answers on the main thread ---
    // The block's evidence, handed to `answer` (or `failed`) unless the returned cancel
    // function ran first; cancelling also stops the work.
    virtual std::function<void()> evidenceProjectionAsync(const TimeBlock& block,
        std::function<void(TimeBlockEvidenceProjection)> answer, std::function<void(const QString&)> failed) const
        = 0;
    // Whether the block can be split automatically: true at once when it can be restored
    // from its merged parts, else the planner's answer, computed in the background and
    // handed to `answer` (or `failed`) on the main thread. Returns the check's cancel function.
    virtual std::function<void()> checkAutomaticSplit(
        const QUuid& blockID, std::function<void(bool)> answer, std::function<void(const QString&)> failed)
        = 0;
    // The block's recommendation, answered on the main thread through `answer` (none: the
    // request was dropped) unless the returned cancel function ran first.
    virtual std::function<void()> projectRecommendationObservation(const ProjectSemanticRequest& request,
        std::function<void(std::optional<ProjectRecommendationObservation>)> answer)
        = 0;

    // --- operations ---
    virtual void clearZedeRiviSelection() = 0;
    virtual void requestTimeBlockNote(const std::optional<QUuid>& blockID) = 0;
    virtual void updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now) = 0;
    virtual void updateBlockProjectAllocation(const QUuid& blockID, const std::optional<QUuid>& primaryThemeID,
        const std::optional<QUuid>& secondaryThemeID, double primaryFraction)
        = 0;
    virtual void updateBlockLabel(const QUuid& blockID, TimeBlockLabel label) = 0;
    virtual std::optional<Theme> createProject(const QString& name, ThemeColorToken color) = 0;
    virtual void confirmBlock(const QUuid& blockID) = 0;
    virtual void keepMergeSeparate(const QUuid& blockID) = 0;
    virtual void classifyIdleBlock(const QUuid& blockID, const QString& option) = 0;
    virtual void settleHiddenBlock(const QUuid& blockID, const QString& statusText, const QString& confirmationResult,
        const QString& note, const QString& correctionTitle, bool advancesPendingSelection)
        = 0;
    virtual void regenerateSuggestion(const QUuid& blockID) = 0;
    virtual void requestManualSuggestion(
        const QUuid& blockID, bool forceRegenerate, const std::optional<QUuid>& batchID)
        = 0;
    virtual bool acceptSuggestion(const QUuid& blockID, const QString& correctedDescription,
        const std::optional<QString>& themeName, TimeBlockLabel label, bool projectWasExplicitlySelected,
        const std::optional<QUuid>& rejectedRecommendedProjectID, const std::optional<QString>& secondaryThemeName,
        double primaryFraction, const QDateTime& now)
        = 0;
    virtual void recordProjectRecommendationTrace(const ProjectRecommendationTrace& trace) = 0;
    virtual void recordProjectRecommendationPresentation(const ProjectRecommendationTrace& trace) = 0;
    virtual void mergeBlockWithPrevious(const TimeBlock& block) = 0;
    virtual void mergeBlockWithNext(const TimeBlock& block) = 0;
    virtual void automaticallySplitBlock(const TimeBlock& block) = 0;
    virtual void acceptSelectedTimeBlocks() = 0;
    virtual void rejectSelectedTimeBlocks() = 0;
    virtual void mergeSelectedTimeBlocks() = 0;
    virtual void regenerateSelectedTimeBlockDescriptions() = 0;
    virtual void updateSelectedTimeBlockTheme(const std::optional<QUuid>& themeID) = 0;
    // Where the user turns on what visual evidence needs: the program's own settings section.
    virtual void openVisualContextSettings() = 0;
    virtual void recheckPermissions() = 0;

Q_SIGNALS:
    void changed();
    void presentNowChanged();
};
