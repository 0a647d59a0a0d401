#pragma once

#include "core/FocusInferenceConfiguration.h"
#include "core/FocusTimelineSession.h"
#include "core/InferredFocusSession.h"

#include <QDateTime>

#include <vector>

// Manual and inferred focus sessions of a range, and the stored inference setting.
class FocusTimelineRepository {
public:
    virtual ~FocusTimelineRepository() = default;
    // Sessions that overlap [from, to): started before `to`, open or ended after `from`.
    virtual std::vector<FocusTimelineSession> loadFocusSessions(const QDateTime& from, const QDateTime& to) = 0;
    // Replaces every inferred session that overlaps the range by the given ones; manual
    // sessions stay.
    virtual void replaceInferredFocusSessions(
        const std::vector<InferredFocusSession>& sessions, const QDateTime& from, const QDateTime& to)
        = 0;
    // The stored setting, or `defaultValue` when none is stored.
    virtual FocusInferenceConfiguration loadFocusInferenceConfiguration(
        const FocusInferenceConfiguration& defaultValue)
        = 0;
};
