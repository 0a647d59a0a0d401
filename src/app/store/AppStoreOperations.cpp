#include "app/store/AppStore.h"

#include "app/recommendation/ProjectLearningStore.h"
#include "app/weekplan/WeekPlanStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <QScopeGuard>
#include <utility>

#include "app/preferences/PreferenceStore.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/AppStoreLogging.h"
#include "app/store/SettingsDefaults.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/PersistedDailyReviewDraft.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/LinuxActivitySampler.h"
#include "timeline/TimeBlockGranularityPreferenceStore.h"

// --- observers ---

void AppStore::setTodayFlow(TodayZedeRiviViewState value)
{
    const bool themesChanged = value.themes != m_todayFlow.themes;
    m_todayFlow = std::move(value);
    Q_EMIT todayFlowChanged();
    if (isCurrentEvidenceDay(now(), calendar()))
        setCurrentDayBlocks(m_todayFlow.date, m_todayFlow.blocks);
    // Before project learning exists nothing has been learned to prepare.
    if (themesChanged && m_projectLearning)
        m_projectLearning->scheduleProjectLearningPreparation();
}



// --- derived values ---

ZedeRiviDateSelection AppStore::zedeRiviDateSelection() const
{
    return StoreRules::dateSelection(m_todayFlow.date, now(), calendar());
}

QDateTime AppStore::zedeRiviPresentationNow() const
{
    return StoreRules::presentationNow(zedeRiviDateSelection(), m_presentationClock->now(), m_todayFlow.now);
}

void AppStore::setCurrentDayBlocks(const QDateTime& date, const std::vector<TimeBlock>& blocks)
{
    if (date == m_currentDayDate && blocks == m_currentDayBlocks)
        return;
    m_currentDayDate = date;
    m_currentDayBlocks = blocks;
    Q_EMIT currentDayBlocksChanged();
}

std::vector<TimeBlock> AppStore::currentDayBlocks() const
{
    const Calendar cal = calendar();
    if (!m_currentDayDate.isValid()
        || !cal.isSameDay(m_currentDayDate, ZedeRiviDayBoundary::identifier(now(), cal)))
        return {};
    return m_currentDayBlocks;
}

std::optional<TimeBlock> AppStore::currentRecordingBlock() const
{
    const Calendar cal = calendar();
    const QDateTime at = now();
    const QDateTime today = ZedeRiviDayBoundary::identifier(at, cal);
    if (cal.isSameDay(m_todayFlow.date, today))
        return StoreRules::currentRecordingBlock(m_todayFlow.blocks, m_todayFlow.date, at, cal);
    // Another day is shown: today's recording block as the background redraft of today last
    // made it, while capture still runs.
    if (!m_activityCaptureStatus.isRunning || m_isTrackingPaused || !m_currentDayDate.isValid())
        return std::nullopt;
    return StoreRules::currentRecordingBlock(m_currentDayBlocks, m_currentDayDate, at, cal);
}

std::optional<TimeBlock> AppStore::currentLightActionBlock() const
{
    return StoreRules::currentLightActionBlock(m_todayFlow.blocks, m_todayFlow.now, m_todayFlow.selectedBlockId);
}

// --- navigation ---

namespace {

bool sourceShownInFullZedeRivi(const std::optional<DailyHandoffSourceState>& source)
{
    return source && source->phase == DailyHandoffSourceState::Phase::fullZedeRivi;
}

} // namespace


void AppStore::selectShellSection(ShellSection section, const QDateTime& at, const Calendar& cal)
{
    const bool outer = std::exchange(m_selectingShellSection, true);
    const auto restore = qScopeGuard([this, outer] { m_selectingShellSection = outer; });
    const bool alreadySelected = m_selectedSection == section;
    if (section == ShellSection::settings) {
        setIsSettingsPresented(true);
        return;
    }
    if (section == ShellSection::dailyShutdown) {
        m_dailyClose->openDailyHandoffDestination(at, cal);
        return;
    }
    if (section == ShellSection::dayPlan && m_dailyClose->dailyHandoffRoute() != DailyHandoffRoute::hidden) {
        if (m_dailyClose->dailyHandoffRoute() == DailyHandoffRoute::composing && sourceShownInFullZedeRivi(m_dailyClose->dailyHandoffSource()))
            m_dailyClose->returnToDailyHandoffFromSource();
        else
            setSelectedSection(ShellSection::dailyShutdown);
        return;
    }
    if (section == ShellSection::zedeRivi && m_dailyClose->dailyHandoffRoute() == DailyHandoffRoute::composing
        && sourceShownInFullZedeRivi(m_dailyClose->dailyHandoffSource())) {
        setSelectedSection(ShellSection::zedeRivi);
        return;
    }
    if (m_dailyClose->dailyHandoffRoute() == DailyHandoffRoute::savedReceipt)
        m_dailyClose->discardDailyHandoffPresentation();
    switch (section) {
    case ShellSection::dayPlan:
        m_dayPlan->reloadDayPlanSelection(at, at, cal);
        m_weekPlan->reloadWeekPlan(at, at, cal);
        break;
    case ShellSection::weeklyFeedback:
        if (!alreadySelected)
            m_weekPlan->reloadWeeklyFeedbackEntry(at, cal);
        break;
    case ShellSection::weekPlan:
        if (!alreadySelected)
            m_weekPlan->reloadWeekPlan(at, at, cal);
        break;
    case ShellSection::project:
        m_weekPlan->reloadWeekPlan(at, at, cal);
        m_projects->reloadProjectCatalog();
        break;
    default:
        break;
    }
    if (section == ShellSection::weeklyFeedback)
        m_weekPlan->setWeekPlanMode(WeekPlanMode::feedback);
    if (section == ShellSection::weekPlan) {
        m_weekPlan->setWeekPlanMode(WeekPlanMode::plan);
        m_weekPlan->weeklyFeedbackModeChanged();
    }
    setSelectedSection(section);
    if (section == ShellSection::records)
        setActivityCaptureStatus(m_latestActivityCaptureStatus);
}


void AppStore::openDailyHandoffFromPendingReviewCompletion(const QDateTime& at, const Calendar& cal)
{
    if (!visiblePendingReviewCompletion() || !pendingReviewBlocks().empty())
        return;
    setPendingReviewCompletion(std::nullopt);
    m_dailyClose->beginDailyHandoff(at, cal);
}

void AppStore::openPendingReviewInbox()
{
    // The review queue's order: start time, then identifier text.
    const TimeBlock* first = nullptr;
    for (const auto& block : m_todayFlow.blocks) {
        const bool waits = block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::idle
            || block.state == TimeBlockState::mergeSuggested;
        if (!waits)
            continue;
        if (!first || block.startAt < first->startAt
            || (block.startAt == first->startAt && block.id.toString() < first->id.toString()))
            first = &block;
    }
    if (!first)
        return;
    selectBlock(first->id);
    setTimelineSelectionFocusRevision(m_timelineSelectionFocusRevision + 1);
}


// --- quick capture ---

void AppStore::requestGlobalDayPlanComposer(DayPlanDestination destination, const std::optional<QUuid>& projectID)
{
    setGlobalCaptureRequest(GlobalCaptureRequest::todo(DayPlanComposerState { QString(), projectID, destination, std::nullopt }));
}

void AppStore::requestCurrentTimeBlockNote(const QDateTime& at)
{
    const auto target = StoreRules::resolveQuickNoteTarget(std::nullopt, at, m_todayFlow.blocks);
    if (target)
        setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(target->id, at));
    else
        setGlobalCaptureRequest(std::nullopt);
}

void AppStore::requestTimeBlockNote(const std::optional<QUuid>& blockID)
{
    if (blockID)
        setGlobalCaptureRequest(GlobalCaptureRequest::timeBlockNote(*blockID, std::nullopt));
    else
        setGlobalCaptureRequest(std::nullopt);
}

void AppStore::dismissGlobalCapture()
{
    setGlobalCaptureRequest(std::nullopt);
}

bool AppStore::updateTimeBlockUserNote(const QUuid& blockID, const QString& note)
{
    static const QString operation = QStringLiteral("userNote");
    auto flow = m_todayFlow;
    auto it = std::find_if(flow.blocks.begin(), flow.blocks.end(), [&](const TimeBlock& b) { return b.id == blockID; });
    if (it == flow.blocks.end())
        return false;
    const QString trimmed = note.trimmed();
    it->userNote = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const TimeBlock changed = *it;
    setTodayFlow(std::move(flow));
    if (!m_repository) {
        // Nothing can keep the note: report it, and the panel keeps the text.
        return false;
    }
    try {
        m_repository->updateTimeBlock(changed);
    } catch (...) {
        reportStorageFailure(operation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    reportStorageSuccess(operation);
    return true;
}

// --- tracking and application controls ---

void AppStore::pauseTracking()
{
    setIsTrackingPaused(true);
    if (m_activityCaptureService)
        m_activityCaptureService->stopCurrentEvent(now());
    ActivityCaptureStatus status = m_activityCaptureStatus;
    status.isRunning = false;
    status.lastError.reset();
    publishActivityCaptureStatus(status);
}

void AppStore::resumeTracking()
{
    setIsTrackingPaused(false);
    if (m_activityCaptureService) {
        m_activityCaptureService->captureNow();
        // The service reports only its own changes; the paused status was the store's.
        applyActivityCaptureStatusUpdate(m_activityCaptureService->status());
    }
}

void AppStore::toggleTrackingFromMenuBar()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.menuBarPauseResume;
    setNotchMenuBarSignals(signals_);
    if (m_isTrackingPaused)
        resumeTracking();
    else
        pauseTracking();
}

void AppStore::openCurrentZedeRiviBlock()
{
    // The time flow is what the user asked for, not the settings page over it.
    setIsSettingsPresented(false);
    setSelectedSection(ShellSection::zedeRivi);
    if (const auto block = currentLightActionBlock())
        setPrimaryTimeBlockSelection(block->id);
}

void AppStore::openCurrentZedeRiviBlockFromNotch()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.notchOpenCurrentBlock;
    setNotchMenuBarSignals(signals_);
    openCurrentZedeRiviBlock();
}

void AppStore::openCurrentZedeRiviBlockFromMenuBar()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.menuBarOpenZedeRivi;
    setNotchMenuBarSignals(signals_);
    openCurrentZedeRiviBlock();
}

void AppStore::recordNotchConfirmation()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.notchConfirmations;
    setNotchMenuBarSignals(signals_);
}

void AppStore::recordNotchDismiss()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.notchDismisses;
    setNotchMenuBarSignals(signals_);
}

void AppStore::recordNotchFocusControl()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.notchFocusControls;
    setNotchMenuBarSignals(signals_);
}

void AppStore::recordNotchHiddenByPreference()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.notchHideEvents;
    setNotchMenuBarSignals(signals_);
}

void AppStore::updateTimeBlockGranularity(TimeBlockGranularityProfile profile)
{
    if (profile == m_timeBlockGranularity)
        return;
    setTimeBlockGranularity(profile);
    userDefaults().setValue(
        QString::fromLatin1(TimeBlockGranularityPreferenceStore::key), Json::enumName(profile));
    reloadCapturedActivityEvents(now());
}
