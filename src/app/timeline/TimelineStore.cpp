#include "app/timeline/TimelineStore.h"

#include "app/focus/FocusTimelineFeed.h"
#include "app/timeline/TimeBlockEvidenceProjectionClock.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "app/store/StoreContext.h"
#include "core/ZedeRiviDayBoundary.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "timeline/LocalRuleEventLabelRecognizer.h"

#include <algorithm>
#include <utility>

// The store itself: construction, the shown day's setters, derived values, the selection's
// shortcuts from the notch and the menu bar.

TimelineStore::TimelineStore(StoreContext& context, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_hooks(std::move(hooks))
    , m_evidenceClock(std::make_unique<TimeBlockEvidenceProjectionClock>())
    , m_eventLabelRecognizer(std::make_unique<LocalRuleEventLabelRecognizer>(EventLabelRecognitionRuleCatalog::rules()))
{
}

TimelineStore::~TimelineStore()
{
    releaseActivityCaptureService();
}

QDateTime TimelineStore::now() const { return m_context.now(); }

Calendar TimelineStore::calendar() const { return m_context.calendar(); }

void TimelineStore::restorePresentation()
{
    m_selectedTimeBlockIDs.clear();
    m_presentationClock = std::make_unique<ZedeRiviPresentationClock>(m_todayFlow.now, DaySummaryProjection::empty());
}

void TimelineStore::startActivityCapture(std::unique_ptr<ActivityCaptureService> service)
{
    // The service lives as long as the store; the callbacks below never outlive it.
    m_activityCaptureService = std::move(service);
    connect(m_activityCaptureService.get(), &ActivityCaptureService::statusChanged, this,
        [this](const ActivityCaptureStatus& status) { applyActivityCaptureStatusUpdate(status); });
    connect(m_activityCaptureService.get(), &ActivityCaptureService::eventSaved, this,
        [this](const ActivityCaptureUpdate& update) { handleActivityCaptureUpdate(update); });
    m_awaitingFirstCaptureWrite = true;
    m_activityCaptureService->start();
}

void TimelineStore::releaseActivityCaptureService()
{
    if (m_activityCaptureService)
        m_activityCaptureService->disconnect(this);
    m_activityCaptureService.reset();
}

// --- observers ---

void TimelineStore::setTodayFlow(TodayZedeRiviViewState value)
{
    const bool themesChanged = value.themes != m_todayFlow.themes;
    m_todayFlow = std::move(value);
    publishTodayFlow();
    if (isCurrentEvidenceDay(now(), calendar()))
        setCurrentDayBlocks(m_todayFlow.date, m_todayFlow.blocks);
    // Before project learning exists nothing has been learned to prepare.
    if (themesChanged)
        m_hooks.scheduleProjectLearningPreparation();
}

void TimelineStore::setTodayFocusSessions(std::vector<FocusTimelineSession> sessions)
{
    m_todayFlow.focusSessions = std::move(sessions);
    publishTodayFlow();
    // The blocks may have been published in place since the last whole publication.
    if (isCurrentEvidenceDay(now(), calendar()))
        setCurrentDayBlocks(m_todayFlow.date, m_todayFlow.blocks);
}

void TimelineStore::publishTodayFlow()
{
    ++m_todayFlowRevision;
    if (m_todayFlowHeld > 0) {
        m_todayFlowHeldChanged = true;
        return;
    }
    Q_EMIT todayFlowChanged();
}

// Published every time the shown day is, mostly with one block changed: only the blocks
// that differ are copied.
void TimelineStore::setCurrentDayBlocks(const QDateTime& date, const std::vector<TimeBlock>& blocks)
{
    bool changed = date != m_currentDayDate || blocks.size() != m_currentDayBlocks.size();
    const size_t common = std::min(blocks.size(), m_currentDayBlocks.size());
    for (size_t i = 0; i < common; ++i) {
        if (m_currentDayBlocks[i] == blocks[i])
            continue;
        m_currentDayBlocks[i] = blocks[i];
        changed = true;
    }
    if (m_currentDayBlocks.size() > blocks.size())
        m_currentDayBlocks.resize(blocks.size());
    else
        m_currentDayBlocks.insert(m_currentDayBlocks.end(), blocks.begin() + static_cast<std::ptrdiff_t>(common), blocks.end());
    if (!changed)
        return;
    m_currentDayDate = date;
    Q_EMIT currentDayBlocksChanged();
}

std::vector<TimeBlock> TimelineStore::currentDayBlocks() const
{
    const Calendar cal = calendar();
    if (!m_currentDayDate.isValid()
        || !cal.isSameDay(m_currentDayDate, ZedeRiviDayBoundary::identifier(now(), cal)))
        return {};
    return m_currentDayBlocks;
}

// --- derived values ---

ZedeRiviDateSelection TimelineStore::zedeRiviDateSelection() const
{
    return StoreRules::dateSelection(m_todayFlow.date, now(), calendar());
}

QDateTime TimelineStore::zedeRiviPresentationNow() const
{
    return StoreRules::presentationNow(zedeRiviDateSelection(), m_presentationClock->now(), m_todayFlow.now);
}

QDateTime TimelineStore::currentDayPresentNow() const
{
    return zedeRiviDateSelection() == ZedeRiviDateSelection::today ? zedeRiviPresentationNow() : now();
}

std::optional<TimeBlock> TimelineStore::currentRecordingBlock() const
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

std::optional<TimeBlock> TimelineStore::currentLightActionBlock() const
{
    return StoreRules::currentLightActionBlock(m_todayFlow.blocks, m_todayFlow.now, m_todayFlow.selectedBlockId);
}

std::optional<TimeBlock> TimelineStore::selectedBlock() const
{
    if (!m_todayFlow.selectedBlockId)
        return std::nullopt;
    for (const auto& block : m_todayFlow.blocks) {
        if (block.id == *m_todayFlow.selectedBlockId)
            return block;
    }
    return std::nullopt;
}

// --- shortcuts to the selection ---

void TimelineStore::openPendingReviewInbox()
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

void TimelineStore::openCurrentZedeRiviBlock()
{
    // The time flow is what the user asked for, not the settings page over it.
    m_hooks.setIsSettingsPresented(false);
    m_hooks.setSelectedSection(ShellSection::zedeRivi);
    if (const auto block = currentLightActionBlock())
        setPrimaryTimeBlockSelection(block->id);
}

void TimelineStore::openCurrentZedeRiviBlockFromNotch()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.notchOpenCurrentBlock;
    setNotchMenuBarSignals(signals_);
    openCurrentZedeRiviBlock();
}

void TimelineStore::openCurrentZedeRiviBlockFromMenuBar()
{
    auto signals_ = m_notchMenuBarSignals;
    ++signals_.menuBarOpenZedeRivi;
    setNotchMenuBarSignals(signals_);
    openCurrentZedeRiviBlock();
}

void TimelineStore::countNotchSignal(std::int64_t NotchMenuBarDogfoodSignals::*counter)
{
    auto signals_ = m_notchMenuBarSignals;
    ++(signals_.*counter);
    setNotchMenuBarSignals(signals_);
}

void TimelineStore::recordNotchConfirmation() { countNotchSignal(&NotchMenuBarDogfoodSignals::notchConfirmations); }

void TimelineStore::recordNotchDismiss() { countNotchSignal(&NotchMenuBarDogfoodSignals::notchDismisses); }

void TimelineStore::recordNotchFocusControl() { countNotchSignal(&NotchMenuBarDogfoodSignals::notchFocusControls); }

void TimelineStore::recordNotchHiddenByPreference() { countNotchSignal(&NotchMenuBarDogfoodSignals::notchHideEvents); }
