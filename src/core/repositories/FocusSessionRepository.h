#pragma once

#include "core/FocusSession.h"

// Storage of manual focus sessions.
class FocusSessionRepository {
public:
    virtual ~FocusSessionRepository() = default;
    // Inserts or replaces by id; a session saved again keeps its first creation time.
    virtual void saveFocusSession(const FocusSession& session) = 0;
};
