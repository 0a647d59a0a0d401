#include "app/store/AppStore.h"

#include "app/timeline/ZedeRiviPresentationClock.h"

// The timeline operations of the store, in their first form.

void AppStore::applyActivityCaptureStatusUpdate(const ActivityCaptureStatus& status)
{
    const ActivityCaptureStatus previous = m_latestActivityCaptureStatus;
    m_latestActivityCaptureStatus = status;
    const bool notable = previous.isRunning != status.isRunning || previous.access != status.access
        || previous.lastError != status.lastError;
    if (notable || m_selectedSection == ShellSection::records)
        setActivityCaptureStatus(status);
}

void AppStore::handleActivityCaptureUpdate(const ActivityCaptureUpdate& update)
{
    Q_UNUSED(update);
}

bool AppStore::persistTodayFlow()
{
    return false;
}

void AppStore::loadZedeRiviDay(const QDateTime& identifier, const QDateTime& now, const Calendar& calendar)
{
    Q_UNUSED(identifier);
    Q_UNUSED(now);
    Q_UNUSED(calendar);
}

bool AppStore::isCurrentEvidenceDay(const QDateTime& now, const Calendar& calendar) const
{
    Q_UNUSED(now);
    Q_UNUSED(calendar);
    return true;
}

bool AppStore::reconcileFollowedZedeRiviDayIfNeeded(const QDateTime& now, const Calendar& calendar)
{
    Q_UNUSED(now);
    Q_UNUSED(calendar);
    return false;
}

void AppStore::refreshCurrentDayPipelineInBackground(const QDateTime& now)
{
    Q_UNUSED(now);
}

void AppStore::selectBlock(const QUuid& blockID)
{
    setSelectedSection(ShellSection::zedeRivi);
    auto flow = m_todayFlow;
    flow.selectedFocusSessionId.reset();
    flow.selectedBlockId = blockID;
    setTodayFlow(std::move(flow));
    setSelectedTimeBlockIDs({});
    setDescriptionRegenerationBatchState(std::nullopt);
}

void AppStore::setPrimaryTimeBlockSelection(const std::optional<QUuid>& blockID)
{
    auto flow = m_todayFlow;
    flow.selectedBlockId = blockID;
    setTodayFlow(std::move(flow));
    setSelectedTimeBlockIDs(blockID ? std::set<QUuid> { *blockID } : std::set<QUuid> {});
}

void AppStore::refreshDaySummaryProjection()
{
    m_presentationClock->setDaySummaryProjection(DaySummaryProjection::empty());
}
