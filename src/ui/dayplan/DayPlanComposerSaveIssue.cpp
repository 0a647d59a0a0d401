#include "ui/dayplan/DayPlanComposerSaveIssue.h"

#include "core/StorageProblem.h"

std::optional<DayPlanComposerSaveIssue> DayPlanComposerSaveIssue::after(
    const PersistenceState& state, const std::optional<DayPlanPersistenceIssue>& planIssue)
{
    // An unconfirmed plan refuses every change before anything is written: it is the cause.
    if (planIssue)
        return DayPlanComposerSaveIssue { planIssue->title(), planIssue->caption() };
    if (state.isActive())
        return std::nullopt;
    return DayPlanComposerSaveIssue { QStringLiteral("Todo 还没有保存"),
        StorageProblems::reason(state.isUnavailable() ? StorageProblems::classifyOpenFailure(state.message)
                                                      : StorageProblems::classify(state.message)) };
}
