#include "ui/shell/UnsavedEditsReading.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanWeeklyTodoComposer.h"

#include <QWidget>

namespace {

// A composer is open while its host has not hidden it, on a window that shows; one that is
// fading out after it was closed is closed already.
bool isOpen(const QWidget& composer)
{
    return !composer.isHidden() && !composer.property("leaving").toBool() && composer.window()
        && composer.window()->isVisible();
}

bool holdsUnsavedTitle(const DayPlanQuickComposer& composer, const DayPlanStore& dayPlan)
{
    const QString title = composer.draft().title.trimmed();
    if (!isOpen(composer) || title.isEmpty())
        return false;
    if (!composer.draft().editingTodoID)
        return true;
    for (const ActionTodo& todo : dayPlan.actionTodos()) {
        if (todo.id == *composer.draft().editingTodoID)
            return todo.title != title;
    }
    return true;
}

} // namespace

namespace UnsavedEditsReading {

UnsavedEditsPresentation::Input of(const AppStore& store, const QWidgetList& windows)
{
    UnsavedEditsPresentation::Input edits;
    edits.persistence = store.persistenceState();
    edits.dayPlanNotSaved = store.dayPlan().dayPlanPersistenceIssue().has_value()
        && store.dayPlan().dayPlanPersistenceIssue()->operation == DayPlanPersistenceIssue::Operation::save;
    edits.weekPlanNotSaved = store.weekPlan().weekPlanPersistenceIssue().has_value()
        && store.weekPlan().weekPlanPersistenceIssue()->operation != WeekPlanPersistenceIssue::Operation::load;
    edits.thoughtNotSaved = store.thoughts().thoughtsPersistenceIssue().has_value();
    for (const QWidget* window : windows) {
        if (!window)
            continue;
        for (const DayPlanQuickComposer* composer : window->findChildren<DayPlanQuickComposer*>())
            edits.taskDraftNotSaved = edits.taskDraftNotSaved || holdsUnsavedTitle(*composer, store.dayPlan());
        for (const DayPlanWeeklyTodoComposer* composer : window->findChildren<DayPlanWeeklyTodoComposer*>())
            edits.taskDraftNotSaved
                = edits.taskDraftNotSaved || (isOpen(*composer) && !composer->title().trimmed().isEmpty());
    }
    return edits;
}

} // namespace UnsavedEditsReading
