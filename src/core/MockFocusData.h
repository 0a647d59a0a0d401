#pragma once

#include "core/BlockedApp.h"
#include "core/FocusRhythmSegment.h"
#include "core/FocusSession.h"

#include <QDateTime>

#include <vector>

// The built-in lists the focus state starts with, on the sample day of MockTodayData.
namespace MockFocusData {

std::vector<FocusSession> makeRecentSessions();
std::vector<BlockedApp> makeBlockedApps();
std::vector<FocusRhythmSegment> makeRhythm();
// The sample day's hour and minute moved by whole calendar days in Asia/Shanghai.
QDateTime dateOffset(int days, std::int64_t hour, std::int64_t minute);

} // namespace MockFocusData
