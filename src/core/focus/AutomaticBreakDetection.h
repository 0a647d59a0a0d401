#pragma once

#include "core/AutomaticBreakDetectionConfiguration.h"
#include "core/BreakSession.h"
#include "core/FocusActivitySpan.h"
#include "core/FocusSession.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <set>
#include <vector>

// Breaks found in the day's activity: at least 300 s of continuous idleness that begins
// within a second after eligible work gives one 300-second break at the idle start. None
// while switched off or while a manual focus session runs.
namespace AutomaticBreakDetection {

inline constexpr double minimumIdleSeconds = 300;
inline constexpr double breakSeconds = 300;

std::vector<BreakSession> detect(const std::vector<FocusActivitySpan>& spans,
    const std::set<QUuid>& eligibleLabelIDs, const AutomaticBreakDetectionConfiguration& configuration,
    const std::optional<FocusSession>& activeManualFocus, const QDateTime& now);

} // namespace AutomaticBreakDetection
