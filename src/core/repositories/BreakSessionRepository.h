#pragma once

#include "core/AutomaticBreakDetectionConfiguration.h"
#include "core/BreakSession.h"

#include <QDateTime>

#include <vector>

// Break sessions and the stored break detection setting.
class BreakSessionRepository {
public:
    virtual ~BreakSessionRepository() = default;
    // Breaks that overlap [from, to).
    virtual std::vector<BreakSession> loadBreakSessions(const QDateTime& from, const QDateTime& to) = 0;
    // Inserts or replaces each session that lasts longer than zero; nothing is deleted.
    virtual void saveBreakSessions(const std::vector<BreakSession>& sessions) = 0;
    // The stored setting, or `defaultValue` when none is stored.
    virtual AutomaticBreakDetectionConfiguration loadAutomaticBreakDetectionConfiguration(
        const AutomaticBreakDetectionConfiguration& defaultValue)
        = 0;
};
