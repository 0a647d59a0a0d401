#include "ui/shell/UnsavedEditsReading.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/controls/TypedDraftHolder.h"

#include <QWidget>

namespace {

// An edit of a saved todo loses something only when its title changed.
bool losesSomething(const TypedDraftHolder::Draft& draft, const DayPlanStore& dayPlan)
{
    if (!draft.editingTodoID)
        return true;
    for (const ActionTodo& todo : dayPlan.actionTodos()) {
        if (todo.id == *draft.editingTodoID)
            return todo.title != draft.title;
    }
    return true;
}

void read(const QWidget& widget, const DayPlanStore& dayPlan, UnsavedEditsPresentation::Input& edits)
{
    const auto* holder = dynamic_cast<const TypedDraftHolder*>(&widget);
    if (!holder)
        return;
    const std::optional<TypedDraftHolder::Draft> draft = holder->typedDraft();
    if (!draft || !losesSomething(*draft, dayPlan))
        return;
    switch (draft->kind) {
    case TypedDraftHolder::Kind::todo:
        edits.taskDraftNotSaved = true;
        break;
    case TypedDraftHolder::Kind::weekGoal:
        edits.weekGoalDraftNotSaved = true;
        break;
    }
}

} // namespace

namespace UnsavedEditsReading {

UnsavedEditsPresentation::Input of(const AppStore& store, const QWidgetList& windows)
{
    UnsavedEditsPresentation::Input edits;
    edits.userEditNotSaved = store.hasUnsavedUserEdit();
    edits.dayPlanNotSaved = store.dayPlan().dayPlanPersistenceIssue().has_value()
        && store.dayPlan().dayPlanPersistenceIssue()->operation == DayPlanPersistenceIssue::Operation::save;
    edits.weekPlanNotSaved = store.weekPlan().weekPlanPersistenceIssue().has_value()
        && store.weekPlan().weekPlanPersistenceIssue()->operation != WeekPlanPersistenceIssue::Operation::load;
    edits.thoughtNotSaved = store.thoughts().thoughtsPersistenceIssue().has_value();
    if (const auto held = store.activityWithoutPlace(store.now())) {
        const Calendar calendar = store.calendar();
        const QString pattern = calendar.isSameDay(held->lowerBound, held->upperBound) ? QStringLiteral("HH:mm")
                                                                                        : QStringLiteral("M月d日 HH:mm");
        edits.activityWithoutPlace
            = std::pair(calendar.format(held->lowerBound, pattern), calendar.format(held->upperBound, pattern));
    }
    // One walk over every widget of every window: whatever composer holds a typed draft says so.
    for (const QWidget* window : windows) {
        if (!window)
            continue;
        read(*window, store.dayPlan(), edits);
        for (const QWidget* widget : window->findChildren<QWidget*>())
            read(*widget, store.dayPlan(), edits);
    }
    return edits;
}

} // namespace UnsavedEditsReading
