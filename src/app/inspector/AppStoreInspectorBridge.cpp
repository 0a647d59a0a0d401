#include "app/inspector/AppStoreInspectorBridge.h"

#include "app/focus/FocusStore.h"
#include "app/online/suggestions/SuggestionsStore.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "app/store/AppStore.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/ZedeRiviPresentationClock.h"

#include <algorithm>
#include <memory>

AppStoreInspectorBridge::AppStoreInspectorBridge(AppStore& store, QObject* parent)
    : InspectorStore(parent)
    , m_store(store)
{
    // Whatever the inspector shows may change with any of these.
    connect(&m_store.settings(), &SettingsStore::settingsChanged, this, &InspectorStore::changed);
    for (auto signal : { &TimelineStore::todayFlowChanged, &TimelineStore::timeBlockGranularityChanged,
             &TimelineStore::selectedTimeBlockIDsChanged })
        connect(&m_store.timeline(), signal, this, &InspectorStore::changed);
    for (auto signal : { &ProjectLearningStore::projectAffinityObservationsChanged,
             &ProjectLearningStore::projectLearningConfigurationChanged,
             &ProjectLearningStore::projectLearningIssueChanged,
             &ProjectLearningStore::isUpdatingProjectLearningChanged })
        connect(&m_store.projectLearning(), signal, this, &InspectorStore::changed);
    for (auto signal : { &SuggestionsStore::suggestionRequestStatesChanged,
             &SuggestionsStore::descriptionRegenerationBatchStateChanged })
        connect(&m_store.suggestions(), signal, this, &InspectorStore::changed);
    connect(&m_store.focus(), &FocusStore::focusChanged, this, &InspectorStore::changed);
    connect(&m_store.timeline().evidenceProjectionClock(), &TimeBlockEvidenceProjectionClock::revisionChanged, this,
        &InspectorStore::changed);
    connect(&m_store.timeline().zedeRiviPresentationClock(), &ZedeRiviPresentationClock::nowChanged, this,
        &InspectorStore::presentNowChanged);
    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, &InspectorStore::presentNowChanged);
}

const TodayZedeRiviViewState& AppStoreInspectorBridge::todayFlow() const { return m_store.timeline().todayFlow(); }
QDateTime AppStoreInspectorBridge::now() const { return m_store.now(); }
QDateTime AppStoreInspectorBridge::presentNow() const { return m_store.timeline().zedeRiviPresentationNow(); }
Calendar AppStoreInspectorBridge::calendar() const { return m_store.calendar(); }
std::uint64_t AppStoreInspectorBridge::evidenceRevision() const { return m_store.timeline().evidenceProjectionClock().revision(); }
TimeBlockGranularityProfile AppStoreInspectorBridge::timeBlockGranularity() const { return m_store.timeline().timeBlockGranularity(); }
const SettingsViewState& AppStoreInspectorBridge::settings() const { return m_store.settings().settings(); }

std::optional<TimeBlockSuggestionRequestState> AppStoreInspectorBridge::suggestionRequestState(const QUuid& blockID) const
{
    return m_store.suggestions().suggestionRequestState(blockID);
}

bool AppStoreInspectorBridge::canRequestOnlineDescriptions() const
{
    return m_store.suggestions().onlineManualSuggestionsEnabled();
}

std::optional<TimeBlockDescriptionBatchState> AppStoreInspectorBridge::descriptionRegenerationBatchState() const
{
    return m_store.suggestions().descriptionRegenerationBatchState();
}

std::set<QUuid> AppStoreInspectorBridge::manualOnlineSuggestionInFlightBlockIds() const
{
    return m_store.suggestions().manualOnlineSuggestionInFlightBlockIds();
}

std::vector<TimeBlock> AppStoreInspectorBridge::selectedTimeBlocks() const
{
    return m_store.timeline().selectedTimeBlocks();
}

std::optional<ProjectedFocusSession> AppStoreInspectorBridge::selectedFocusProjection() const
{
    const auto& flow = m_store.timeline().todayFlow();
    if (!flow.selectedFocusSessionId)
        return std::nullopt;
    for (ProjectedFocusSession& projected : m_store.focus().projectedFocusSessions()) {
        if (projected.id() == *flow.selectedFocusSessionId)
            return std::move(projected);
    }
    return std::nullopt;
}

int AppStoreInspectorBridge::selectedDescriptionRegenerationCount() const
{
    return m_store.timeline().selectedDescriptionRegenerationCount();
}

QString AppStoreInspectorBridge::selectedDescriptionRegenerationActionText() const
{
    return m_store.timeline().selectedDescriptionRegenerationActionText();
}

std::optional<QString> AppStoreInspectorBridge::selectedDescriptionRegenerationResultText() const
{
    return m_store.timeline().selectedDescriptionRegenerationResultText();
}

bool AppStoreInspectorBridge::canMergeSelectedTimeBlocks() const
{
    return m_store.timeline().canMergeSelectedTimeBlocks();
}

std::optional<TimeBlock> AppStoreInspectorBridge::mergeablePreviousBlock(const TimeBlock& block) const
{
    return m_store.timeline().mergeablePreviousBlock(block.id);
}

std::optional<TimeBlock> AppStoreInspectorBridge::mergeableNextBlock(const TimeBlock& block) const
{
    return m_store.timeline().mergeableNextBlock(block.id);
}

std::vector<ProjectAffinityRecommendation> AppStoreInspectorBridge::projectRecommendations(const TimeBlock& block) const
{
    return m_store.projectLearning().projectRecommendations(block);
}

bool AppStoreInspectorBridge::canUseProjectLearning() const { return m_store.projectLearning().canUseProjectLearning(); }

std::vector<ProjectAffinityObservation> AppStoreInspectorBridge::projectAffinityObservations() const
{
    return m_store.projectLearning().projectAffinityObservations();
}

ProjectLearningConfiguration AppStoreInspectorBridge::projectLearningConfiguration() const
{
    return m_store.projectLearning().projectLearningConfiguration();
}

ThemeColorToken AppStoreInspectorBridge::suggestedProjectColor() const
{
    return m_store.timeline().suggestedProjectColor();
}

std::function<void()> AppStoreInspectorBridge::evidenceProjectionAsync(const TimeBlock& block,
    std::function<void(TimeBlockEvidenceProjection)> answer, std::function<void(const QString&)>) const
{
    // The store's projection does not fail: it answers, or stops when cancelled.
    return m_store.timeline().evidenceProjectionAsync(
        block, [answer = std::move(answer)](const TimeBlockEvidenceProjection& projection) { answer(projection); });
}

std::function<void()> AppStoreInspectorBridge::checkAutomaticSplit(
    const QUuid& blockID, std::function<void(bool)> answer, std::function<void(const QString&)> failed)
{
    // The store answers, or reports a failed check, on the main thread.
    return m_store.timeline().canAutomaticallySplitBlockAsync(blockID, std::move(answer), std::move(failed));
}

std::function<void()> AppStoreInspectorBridge::projectRecommendationObservation(const ProjectSemanticRequest& request,
    std::function<void(std::optional<ProjectRecommendationObservation>)> answer)
{
    return m_store.projectLearning().projectRecommendationObservation(request, std::move(answer));
}

void AppStoreInspectorBridge::clearZedeRiviSelection()
{
    m_store.timeline().clearZedeRiviSelection();
}

void AppStoreInspectorBridge::requestTimeBlockNote(const std::optional<QUuid>& blockID)
{
    m_store.requestTimeBlockNote(blockID);
}

void AppStoreInspectorBridge::updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now)
{
    m_store.timeline().updateBlockDescription(blockID, text, now);
}

void AppStoreInspectorBridge::updateBlockProjectAllocation(const QUuid& blockID,
    const std::optional<QUuid>& primaryThemeID, const std::optional<QUuid>& secondaryThemeID, double primaryFraction)
{
    m_store.timeline().updateBlockProjectAllocation(blockID, primaryThemeID, secondaryThemeID, primaryFraction);
}

void AppStoreInspectorBridge::updateBlockLabel(const QUuid& blockID, TimeBlockLabel label)
{
    m_store.timeline().updateBlockLabel(blockID, label);
}

std::optional<Theme> AppStoreInspectorBridge::createProject(const QString& name, ThemeColorToken color)
{
    return m_store.timeline().createProject(name, color);
}

void AppStoreInspectorBridge::confirmBlock(const QUuid& blockID) { m_store.timeline().confirmBlock(blockID); }
void AppStoreInspectorBridge::keepMergeSeparate(const QUuid& blockID) { m_store.timeline().keepMergeSeparate(blockID); }

void AppStoreInspectorBridge::classifyIdleBlock(const QUuid& blockID, const QString& option)
{
    m_store.timeline().classifyIdleBlock(blockID, option);
}

void AppStoreInspectorBridge::settleHiddenBlock(const QUuid& blockID, const QString& statusText,
    const QString& confirmationResult, const QString& note, const QString& correctionTitle, bool advancesPendingSelection)
{
    m_store.timeline().settleHiddenBlock(blockID, statusText, confirmationResult, note, correctionTitle, advancesPendingSelection);
}

void AppStoreInspectorBridge::regenerateSuggestion(const QUuid& blockID) { m_store.suggestions().regenerateSuggestion(blockID); }

void AppStoreInspectorBridge::requestManualSuggestion(
    const QUuid& blockID, bool forceRegenerate, const std::optional<QUuid>& batchID)
{
    m_store.suggestions().requestManualSuggestion(blockID, forceRegenerate, batchID);
}

bool AppStoreInspectorBridge::acceptSuggestion(const QUuid& blockID, const QString& correctedDescription,
    const std::optional<QString>& themeName, TimeBlockLabel label, bool projectWasExplicitlySelected,
    const std::optional<QUuid>& rejectedRecommendedProjectID, const std::optional<QString>& secondaryThemeName,
    double primaryFraction, const QDateTime& now)
{
    return m_store.suggestions().acceptSuggestion(blockID, correctedDescription, themeName, label, projectWasExplicitlySelected,
        rejectedRecommendedProjectID, secondaryThemeName, primaryFraction, now);
}

void AppStoreInspectorBridge::recordProjectRecommendationTrace(const ProjectRecommendationTrace& trace)
{
    m_store.projectLearning().recordProjectRecommendationTrace(trace);
}

void AppStoreInspectorBridge::recordProjectRecommendationPresentation(const ProjectRecommendationTrace& trace)
{
    m_store.projectLearning().recordProjectRecommendationPresentation(trace);
}

void AppStoreInspectorBridge::mergeBlockWithPrevious(const TimeBlock& block) { m_store.timeline().mergeBlockWithPrevious(block.id); }
void AppStoreInspectorBridge::mergeBlockWithNext(const TimeBlock& block) { m_store.timeline().mergeBlockWithNext(block.id); }
void AppStoreInspectorBridge::automaticallySplitBlock(const TimeBlock& block) { m_store.timeline().automaticallySplitBlock(block.id); }
void AppStoreInspectorBridge::acceptSelectedTimeBlocks() { m_store.timeline().acceptSelectedTimeBlocks(); }
void AppStoreInspectorBridge::rejectSelectedTimeBlocks() { m_store.timeline().rejectSelectedTimeBlocks(); }
void AppStoreInspectorBridge::mergeSelectedTimeBlocks() { m_store.timeline().mergeSelectedTimeBlocks(); }

void AppStoreInspectorBridge::regenerateSelectedTimeBlockDescriptions()
{
    m_store.suggestions().regenerateSelectedTimeBlockDescriptions();
}

void AppStoreInspectorBridge::updateSelectedTimeBlockTheme(const std::optional<QUuid>& themeID)
{
    m_store.timeline().updateSelectedTimeBlockTheme(themeID);
}

void AppStoreInspectorBridge::openVisualContextSettings()
{
    // On this desktop the visual context is the user's own consent, given in the recording
    // chapter of the program's settings, not a system permission pane.
    m_store.settings().openSettings(SettingsCategory::recordingPrivacy);
}

void AppStoreInspectorBridge::recheckPermissions()
{
    m_store.settings().recheckPermissions();
}
