#pragma once

#include "core/Calendar.h"
#include "core/ShellSection.h"
#include "core/TimeBlock.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

class AppStore;
class MorningLaunchRouteStore;

// The store operations and derived values the window shell uses, in one place. Each is
// one store action per user action, taken with `now` and the calendar of that moment.
namespace ShellStoreOperations {

// The store's navigation: settings raise the settings page, the daily close routes into
// the handoff, every other section is published and its data reloaded.
void selectShellSection(AppStore& store, ShellSection section, const QDateTime& now, const Calendar& calendar);
void closeSettings(AppStore& store);

// Loads the chosen day into the time flow.
void loadZedeRiviDay(AppStore& store, const QDateTime& day, bool followsCurrentEvidenceDay, const QDateTime& now,
    const Calendar& calendar);

bool hasActiveFocus(const AppStore& store);
void pauseFocus(AppStore& store, const QDateTime& now);
void resumeFocus(AppStore& store, const QDateTime& now);
void endFocus(AppStore& store, const QDateTime& now);
// Tracking resumes and one sample is taken at once.
void resumeTracking(AppStore& store);

void dismissGlobalCapture(AppStore& store);
// Stores a block's own note (trimmed; empty means none). False when the block is not
// among the shown day's blocks or the write failed (then the persistence state says why).
bool updateTimeBlockUserNote(AppStore& store, const QUuid& blockID, const QString& note);

// The morning route: on the first open of a new day, the day plan with the planning
// context on last night's handoff.
void handleMorningAppActivation(AppStore& store, const QDateTime& now, const Calendar& calendar,
    MorningLaunchRouteStore& routeStore, bool isInitialSceneActivation);

} // namespace ShellStoreOperations
