#pragma once

#include "app/store/PersistenceState.h"
#include "core/planning/DayPlanPersistenceIssue.h"

#include <QString>

#include <optional>

// What a todo composer says after its save did not take, from what the store published for
// the failure: a plan that storage has not confirmed (its own issue), or a todo write that
// failed (the persistence state, in one of the plain causes; no storage text reaches the user).
struct DayPlanComposerSaveIssue {
    QString headline;
    QString detail;

    friend bool operator==(const DayPlanComposerSaveIssue&, const DayPlanComposerSaveIssue&) = default;

    // None when storage has nothing to say (the save was refused for another reason).
    static std::optional<DayPlanComposerSaveIssue> after(
        const PersistenceState& state, const std::optional<DayPlanPersistenceIssue>& planIssue);
};
