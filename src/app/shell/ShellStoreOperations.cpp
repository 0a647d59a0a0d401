#include "app/shell/ShellStoreOperations.h"

#include "app/shell/MorningLaunchRoute.h"
#include "app/store/AppStore.h"
#include "app/store/AppStoreErrors.h"
#include "app/store/PersistenceState.h"
#include "capture/ActivityCaptureService.h"
#include "core/ZedeRiviDayBoundary.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShellOperations, "app.pallamo.shell")

namespace ShellStoreOperations {

void selectShellSection(AppStore& store, ShellSection section, const QDateTime& now, const Calendar& calendar)
{
    Q_UNUSED(now);
    Q_UNUSED(calendar);
    if (section == ShellSection::settings) {
        store.setIsSettingsPresented(true);
        return;
    }
    store.setSelectedSection(section);
}

void closeSettings(AppStore& store)
{
    store.setIsSettingsPresented(false);
}

void loadZedeRiviDay(AppStore& store, const QDateTime& day, bool followsCurrentEvidenceDay, const QDateTime& now,
    const Calendar& calendar)
{
    Q_UNUSED(followsCurrentEvidenceDay);
    store.loadZedeRiviDay(day, now, calendar);
}

bool hasActiveFocus(const AppStore& store)
{
    const FocusPhase phase = store.focus().phase();
    return phase == FocusPhase::active || phase == FocusPhase::paused;
}

void pauseFocus(AppStore&, const QDateTime&)
{
    qCInfo(lcShellOperations, "focus pause not available in this build");
}

void resumeFocus(AppStore&, const QDateTime&)
{
    qCInfo(lcShellOperations, "focus resume not available in this build");
}

void endFocus(AppStore&, const QDateTime&)
{
    qCInfo(lcShellOperations, "focus end not available in this build");
}

void resumeTracking(AppStore& store)
{
    store.setIsTrackingPaused(false);
    if (ActivityCaptureService* capture = store.activityCaptureService())
        capture->captureNow();
}

std::optional<TimeBlock> currentRecordingBlock(const TodayZedeRiviViewState& day, const QDateTime& now,
    const Calendar& calendar)
{
    const QDateTime today = ZedeRiviDayBoundary::identifier(now, calendar);
    if (!calendar.isSameDay(day.date, today))
        return std::nullopt;
    const ZedeRiviDayRange range = ZedeRiviDayBoundary::range(today, calendar);
    const TimeBlock* found = nullptr;
    for (const TimeBlock& block : day.blocks) {
        if (block.state != TimeBlockState::recording || block.endAt || block.startAt > now)
            continue;
        if (block.startAt < range.start || block.startAt >= range.end)
            continue;
        if (!found || block.startAt > found->startAt)
            found = &block;
    }
    if (!found)
        return std::nullopt;
    return *found;
}

void dismissGlobalCapture(AppStore& store)
{
    store.setGlobalCaptureRequest(std::nullopt);
}

bool updateTimeBlockUserNote(AppStore& store, const QUuid& blockID, const QString& note)
{
    TodayZedeRiviViewState day = store.todayFlow();
    auto block = std::find_if(day.blocks.begin(), day.blocks.end(), [&](const TimeBlock& b) { return b.id == blockID; });
    if (block == day.blocks.end())
        return false;
    const QString trimmed = note.trimmed();
    block->userNote = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const TimeBlock written = *block;
    store.setTodayFlow(std::move(day));
    const auto& repository = store.repository();
    if (!repository)
        return true;
    try {
        repository->updateTimeBlock(written);
        store.setPersistenceState(PersistenceState::active());
        return true;
    } catch (...) {
        store.setPersistenceState(PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
}

void handleMorningAppActivation(AppStore& store, const QDateTime& now, const Calendar& calendar,
    MorningLaunchRouteStore& routeStore, bool isInitialSceneActivation)
{
    const bool newDay = routeStore.shouldOpenDayPlanOnOpen(now, calendar);
    const bool alreadyOnDayPlan = isInitialSceneActivation && store.selectedSection() == ShellSection::dayPlan;
    if (!newDay && !alreadyOnDayPlan)
        return;
    store.setSelectedSection(ShellSection::dayPlan);
    store.setPlanningContextSource(DayPlanContextSource::handoff);
}

} // namespace ShellStoreOperations
