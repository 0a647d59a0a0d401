#include "app/shell/ShellStoreOperations.h"

#include "app/focus/FocusStore.h"
#include "app/shell/MorningLaunchRoute.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShellOperations, "app.pallamo.shell")

namespace ShellStoreOperations {

void selectShellSection(AppStore& store, ShellSection section, const QDateTime& now, const Calendar& calendar)
{
    store.selectShellSection(section, now, calendar);
}

void closeSettings(AppStore& store)
{
    store.setIsSettingsPresented(false);
}

void loadZedeRiviDay(AppStore& store, const QDateTime& day, bool followsCurrentEvidenceDay, const QDateTime& now,
    const Calendar& calendar)
{
    // Without this, the next capture update would take the view back to the current day.
    store.timeline().setFollowsCurrentEvidenceDay(followsCurrentEvidenceDay);
    store.timeline().loadZedeRiviDay(day, now, calendar);
}

bool hasActiveFocus(const AppStore& store)
{
    return store.focus().hasActiveFocus();
}

void pauseFocus(AppStore& store, const QDateTime& now)
{
    store.focus().pauseFocus(now);
}

void resumeFocus(AppStore& store, const QDateTime& now)
{
    store.focus().resumeFocus(now);
}

void endFocus(AppStore& store, const QDateTime& now)
{
    store.focus().endFocus(now);
}

void resumeTracking(AppStore& store)
{
    store.timeline().resumeTracking();
}

void dismissGlobalCapture(AppStore& store)
{
    store.dismissGlobalCapture();
}

bool updateTimeBlockUserNote(AppStore& store, const QUuid& blockID, const QString& note)
{
    return store.timeline().updateTimeBlockUserNote(blockID, note);
}

void handleMorningAppActivation(AppStore& store, const QDateTime& now, const Calendar& calendar,
    MorningLaunchRouteStore& routeStore, bool isInitialSceneActivation)
{
    const bool newDay = routeStore.shouldOpenDayPlanOnOpen(now, calendar);
    const bool alreadyOnDayPlan = isInitialSceneActivation && store.selectedSection() == ShellSection::dayPlan;
    if (!newDay && !alreadyOnDayPlan)
        return;
    store.dailyClose().discardDailyHandoffPresentation();
    store.setSelectedSection(ShellSection::dayPlan);
    store.dayPlan().setPlanningContextSource(DayPlanContextSource::handoff);
}

} // namespace ShellStoreOperations
