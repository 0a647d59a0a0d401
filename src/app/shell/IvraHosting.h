#pragma once

#include "app/ivra/IvraRuntime.h"
#include "core/ShellSection.h"
#include "core/ivra/IvraRuntimeEvent.h"

#include <QString>

#include <optional>
#include <vector>

// What the shell decides to send. Pure.
namespace IvraHosting {

// The store's state the events are made from.
struct Situation {
    ShellSection section = ShellSection::zedeRivi;
    QString displayedDayKey; // of the time flow's displayed day
    int pendingReviewCount = 0;
    QString weekPlanWeekKey;
    bool weekPlanIsFeedback = false;
    bool weeklyFeedbackReportReady = false;
    bool dailyHandoffComposing = false;
    std::optional<QString> dailyHandoffDraftDayKey; // the close draft's day key, when a draft exists
    bool dailyHandoffReportReady = false;
};

IvraSurfaceContext surfaceContext(const Situation& situation);
// The synchronization events, in the order they are sent.
std::vector<IvraRuntimeEvent> synchronization(const Situation& situation);
// From 18:00 to 02:59 a finished review pass counts as late.
bool isLateHours(int hour);

// Whether a change of the daily report phase from `wasLoading` to `isReady` announces a
// ready report.
bool announcesReportReady(bool wasLoading, bool isReady, bool hasReport, bool hasErrorCategory, bool hasDraft);

} // namespace IvraHosting
