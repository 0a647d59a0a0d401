#include "app/inspector/AppStoreInspectorBridge.h"

#include "app/focus/FocusStore.h"
#include "app/inspector/InspectorEvidenceJob.h"
#include "app/online/suggestions/SuggestionsStore.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "app/store/AppStore.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"

#include <algorithm>
#include <memory>

namespace {

// The built-in rules, for a store whose recognizer cannot be copied.
std::shared_ptr<const EventLabelRecognizing> builtInRecognizer()
{
    static const std::shared_ptr<const EventLabelRecognizing> recognizer
        = std::make_shared<LocalRuleEventLabelRecognizer>(EventLabelRecognitionRuleCatalog::rules());
    return recognizer;
}

} // namespace

AppStoreInspectorBridge::AppStoreInspectorBridge(AppStore& store, QObject* parent)
    : InspectorStore(parent)
    , m_store(store)
{
    // Whatever the inspector shows may change with any of these.
    connect(&m_store.settings(), &SettingsStore::settingsChanged, this, &InspectorStore::changed);
    for (auto signal : { &AppStore::todayFlowChanged, &AppStore::timeBlockGranularityChanged,
             &AppStore::selectedTimeBlockIDsChanged })
        connect(&m_store, signal, this, &InspectorStore::changed);
    for (auto signal : { &ProjectLearningStore::projectAffinityObservationsChanged,
             &ProjectLearningStore::projectLearningConfigurationChanged,
             &ProjectLearningStore::projectLearningIssueChanged,
             &ProjectLearningStore::isUpdatingProjectLearningChanged })
        connect(&m_store.projectLearning(), signal, this, &InspectorStore::changed);
    for (auto signal : { &SuggestionsStore::suggestionRequestStatesChanged,
             &SuggestionsStore::descriptionRegenerationBatchStateChanged })
        connect(&m_store.suggestions(), signal, this, &InspectorStore::changed);
    connect(&m_store.focus(), &FocusStore::focusChanged, this, &InspectorStore::changed);
    connect(&m_store.evidenceProjectionClock(), &TimeBlockEvidenceProjectionClock::revisionChanged, this,
        &InspectorStore::changed);
}

const TodayZedeRiviViewState& AppStoreInspectorBridge::todayFlow() const { return m_store.todayFlow(); }
QDateTime AppStoreInspectorBridge::now() const { return m_store.now(); }
Calendar AppStoreInspectorBridge::calendar() const { return m_store.calendar(); }
std::uint64_t AppStoreInspectorBridge::evidenceRevision() const { return m_store.evidenceProjectionClock().revision(); }
TimeBlockGranularityProfile AppStoreInspectorBridge::timeBlockGranularity() const { return m_store.timeBlockGranularity(); }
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
    return m_store.selectedTimeBlocks();
}

std::optional<ProjectedFocusSession> AppStoreInspectorBridge::selectedFocusProjection() const
{
    const auto& flow = m_store.todayFlow();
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
    return m_store.selectedDescriptionRegenerationCount();
}

QString AppStoreInspectorBridge::selectedDescriptionRegenerationActionText() const
{
    return m_store.selectedDescriptionRegenerationActionText();
}

std::optional<QString> AppStoreInspectorBridge::selectedDescriptionRegenerationResultText() const
{
    return m_store.selectedDescriptionRegenerationResultText();
}

bool AppStoreInspectorBridge::canMergeSelectedTimeBlocks() const
{
    return m_store.canMergeSelectedTimeBlocks();
}

std::optional<TimeBlock> AppStoreInspectorBridge::mergeablePreviousBlock(const TimeBlock& block) const
{
    return m_store.mergeablePreviousBlock(block.id);
}

std::optional<TimeBlock> AppStoreInspectorBridge::mergeableNextBlock(const TimeBlock& block) const
{
    return m_store.mergeableNextBlock(block.id);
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
    return m_store.suggestedProjectColor();
}

KeyedJob<TimeBlockEvidenceProjection> AppStoreInspectorBridge::evidenceProjectionJob(const TimeBlock& block) const
{
    // Copies taken on the main thread; the job reads nothing else.
    return inspectorEvidenceJob(
        block, m_store.capturedActivityEvents(), m_store.todayFlow().themes, m_store.todayFlow().now, recognizer());
}

std::shared_ptr<const EventLabelRecognizing> AppStoreInspectorBridge::recognizer() const
{
    // The store replaces its recognizer when the rules change, so jobs get a copy of their
    // own, made once per recognizer and evidence revision.
    const EventLabelRecognizing* current = &m_store.eventLabelRecognizer();
    const auto revision = m_store.evidenceProjectionClock().revision();
    if (!m_recognizerCopy || current != m_recognizerSource || revision != m_recognizerRevision) {
        if (const auto* rules = dynamic_cast<const LocalRuleEventLabelRecognizer*>(current))
            m_recognizerCopy = std::make_shared<LocalRuleEventLabelRecognizer>(*rules);
        else
            m_recognizerCopy = builtInRecognizer();
        m_recognizerSource = current;
        m_recognizerRevision = revision;
    }
    return m_recognizerCopy;
}

std::function<void()> AppStoreInspectorBridge::checkAutomaticSplit(
    const QUuid& blockID, std::function<void(bool)> answer, std::function<void(const QString&)> failed)
{
    // The store answers, or reports a failed check, on the main thread.
    return m_store.canAutomaticallySplitBlockAsync(blockID, std::move(answer), std::move(failed));
}

std::function<void()> AppStoreInspectorBridge::projectRecommendationObservation(const ProjectSemanticRequest& request,
    std::function<void(std::optional<ProjectRecommendationObservation>)> answer)
{
    return m_store.projectLearning().projectRecommendationObservation(request, std::move(answer));
}

void AppStoreInspectorBridge::clearZedeRiviSelection()
{
    m_store.clearZedeRiviSelection();
}

void AppStoreInspectorBridge::requestTimeBlockNote(const std::optional<QUuid>& blockID)
{
    if (blockID)
        m_store.setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(*blockID, std::nullopt));
    else
        m_store.setGlobalCaptureRequest(std::nullopt);
}

void AppStoreInspectorBridge::updateBlockDescription(const QUuid& blockID, const QString& text, const QDateTime& now)
{
    m_store.updateBlockDescription(blockID, text, now);
}

void AppStoreInspectorBridge::updateBlockProjectAllocation(const QUuid& blockID,
    const std::optional<QUuid>& primaryThemeID, const std::optional<QUuid>& secondaryThemeID, double primaryFraction)
{
    m_store.updateBlockProjectAllocation(blockID, primaryThemeID, secondaryThemeID, primaryFraction);
}

void AppStoreInspectorBridge::updateBlockLabel(const QUuid& blockID, TimeBlockLabel label)
{
    m_store.updateBlockLabel(blockID, label);
}

std::optional<Theme> AppStoreInspectorBridge::createProject(const QString& name, ThemeColorToken color)
{
    return m_store.createProject(name, color);
}

void AppStoreInspectorBridge::confirmBlock(const QUuid& blockID) { m_store.confirmBlock(blockID); }
void AppStoreInspectorBridge::keepMergeSeparate(const QUuid& blockID) { m_store.keepMergeSeparate(blockID); }

void AppStoreInspectorBridge::classifyIdleBlock(const QUuid& blockID, const QString& option)
{
    m_store.classifyIdleBlock(blockID, option);
}

void AppStoreInspectorBridge::settleHiddenBlock(const QUuid& blockID, const QString& statusText,
    const QString& confirmationResult, const QString& note, const QString& correctionTitle, bool advancesPendingSelection)
{
    m_store.settleHiddenBlock(blockID, statusText, confirmationResult, note, correctionTitle, advancesPendingSelection);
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

void AppStoreInspectorBridge::mergeBlockWithPrevious(const TimeBlock& block) { m_store.mergeBlockWithPrevious(block.id); }
void AppStoreInspectorBridge::mergeBlockWithNext(const TimeBlock& block) { m_store.mergeBlockWithNext(block.id); }
void AppStoreInspectorBridge::automaticallySplitBlock(const TimeBlock& block) { m_store.automaticallySplitBlock(block.id); }
void AppStoreInspectorBridge::acceptSelectedTimeBlocks() { m_store.acceptSelectedTimeBlocks(); }
void AppStoreInspectorBridge::rejectSelectedTimeBlocks() { m_store.rejectSelectedTimeBlocks(); }
void AppStoreInspectorBridge::mergeSelectedTimeBlocks() { m_store.mergeSelectedTimeBlocks(); }

void AppStoreInspectorBridge::regenerateSelectedTimeBlockDescriptions()
{
    m_store.suggestions().regenerateSelectedTimeBlockDescriptions();
}

void AppStoreInspectorBridge::updateSelectedTimeBlockTheme(const std::optional<QUuid>& themeID)
{
    m_store.updateSelectedTimeBlockTheme(themeID);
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
