#include "app/store/AppStore.h"

#include "app/dailyclose/DailyCloseStore.h"
#include "app/focus/FocusStore.h"
#include "app/online/suggestions/SuggestionsStore.h"
#include "app/recommendation/ProjectLearningStore.h"

// What the time flow reads from, and does in, the other features. Each hook reads its store
// when called: the time flow is built before them.

TimelineStore::Hooks AppStore::timelineHooks()
{
    TimelineStore::Hooks hooks;
    hooks.selectedSection = [this] { return m_selectedSection; };
    hooks.setSelectedSection = [this](ShellSection section) { setSelectedSection(section); };
    hooks.setIsSettingsPresented = [this](bool presented) { setIsSettingsPresented(presented); };
    hooks.settings = [this]() -> const SettingsViewState& { return m_settingsStore->settings(); };
    hooks.refreshPermissionRows = [this] { m_settingsStore->refreshPermissionRows(); };
    hooks.setAppCategoryCatalog
        = [this](AppCategoryCatalog catalog) { m_settingsStore->setAppCategoryCatalog(std::move(catalog)); };
    hooks.direction = [this]() -> const DirectionViewState& { return m_projects->direction(); };
    hooks.setDirection = [this](DirectionViewState state) { m_projects->setDirection(std::move(state)); };
    hooks.projectCatalog = [this]() -> const std::vector<ProjectCatalogRecord>& { return m_projects->projectCatalog(); };
    hooks.reloadProjectCatalog = [this] { m_projects->reloadProjectCatalog(); };
    // Before project learning exists nothing has been learned to prepare.
    hooks.scheduleProjectLearningPreparation = [this] {
        if (m_projectLearning)
            m_projectLearning->scheduleProjectLearningPreparation();
    };
    hooks.focusFeed = [this]() -> FocusTimelineFeed& { return *m_focusStore; };
    hooks.focus = [this]() -> const FocusViewState& { return m_focusStore->focus(); };
    hooks.reloadDailyHandoffReturnContext
        = [this](const QDateTime& at, const Calendar& cal) { m_dailyClose->reloadDailyHandoffReturnContext(at, cal); };
    hooks.setSelectedDateDailyReview
        = [this](std::optional<DailyReview> review) { m_dailyClose->setSelectedDateDailyReview(std::move(review)); };
    hooks.currentDailyReview = [this]() -> const std::optional<DailyReview>& { return m_dailyClose->currentDailyReview(); };
    hooks.selectedDateDailyReview
        = [this]() -> const std::optional<DailyReview>& { return m_dailyClose->selectedDateDailyReview(); };
    hooks.scheduleOnlineSuggestionsForCurrentBlocks = [this] { m_suggestions->scheduleOnlineSuggestionsForCurrentBlocks(); };
    hooks.autoAcceptExpiredSuggestions = [this](const QDateTime& at) { return m_suggestions->autoAcceptExpiredSuggestions(at); };
    hooks.descriptionRegenerationBatchState = [this]() -> const std::optional<TimeBlockDescriptionBatchState>& {
        return m_suggestions->descriptionRegenerationBatchState();
    };
    hooks.setDescriptionRegenerationBatchState = [this](std::optional<TimeBlockDescriptionBatchState> state) {
        m_suggestions->setDescriptionRegenerationBatchState(std::move(state));
    };
    hooks.requestManualSuggestion
        = [this](const QUuid& blockID) { m_suggestions->requestManualSuggestion(blockID, false, std::nullopt); };
    hooks.settleSuggestionRequests = [this](const std::vector<QUuid>& blockIDs) {
        auto states = m_suggestions->suggestionRequestStates();
        for (const QUuid& id : blockIDs)
            states.erase(id);
        m_suggestions->setSuggestionRequestStates(std::move(states));
    };
    hooks.runSplitCheck = m_environment.runSplitCheck;
    return hooks;
}
