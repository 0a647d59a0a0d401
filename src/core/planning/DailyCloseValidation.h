#pragma once

#include "core/planning/ActionTodo.h"
#include "core/planning/DailyReview.h"

#include <QString>
#include <QUuid>

#include <functional>

// The checks of saving a daily close, as pure functions for the repository to call: the
// review's own checks before anything is written, and those of each todo update and of
// tomorrow's todos inside the write transaction. Each failure throws ActionFeedbackError.
namespace DailyCloseValidation {

inline constexpr const char* invalidDateOrEvidence = "Daily Review has an invalid local date or evidence set.";
inline constexpr const char* blankProgress = "Confirm what moved, or choose no clear progress.";
inline constexpr const char* additionalNotDistinct = "Additional Todos must be distinct from the primary Todo.";
inline constexpr const char* noneWithAdditional = "Explicit None cannot keep additional Todos for tomorrow.";
inline constexpr const char* blankTodoTitle = "Todo title cannot be empty.";
inline constexpr const char* invalidTodoAddress = "Todo has an invalid local address.";
inline constexpr const char* nextTodoNotOpenTomorrow = "The chosen next Todo must be open tomorrow.";
inline constexpr const char* additionalNotOpenTomorrow = "Every additional Todo must be open tomorrow.";

// Before any write: both keys well formed and at most five evidence blocks; a text
// progress not blank; distinct further todos that never repeat the next todo; an explicit
// none without further todos.
void validateDailyReview(const DailyReview& review, const QString& nextDayKey);

// A todo update of the close: a title that is not blank, then a well-formed address key.
void validateTodoUpdate(const ActionTodo& todo);

// After the todo updates are written: the next todo and every further todo must be
// stored as open todos addressed to the day of `nextDayKey`, as `isOpenOnNextDay` tells
// from the stored rows.
void validateTomorrowTodos(const DailyReview& review, const std::function<bool(const QUuid&)>& isOpenOnNextDay);

} // namespace DailyCloseValidation
