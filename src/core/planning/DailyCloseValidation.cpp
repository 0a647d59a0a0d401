#include "core/planning/DailyCloseValidation.h"

#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackError.h"
#include "core/planning/PlanningText.h"

#include <set>

namespace DailyCloseValidation {

namespace {

[[noreturn]] void fail(const char* message)
{
    throw ActionFeedbackError::invalidDailyClose(QString::fromLatin1(message));
}

} // namespace

void validateDailyReview(const DailyReview& review, const QString& nextDayKey)
{
    if (!ActionFeedbackCalendar::isWellFormedKey(review.localDateKey)
        || !ActionFeedbackCalendar::isWellFormedKey(nextDayKey)
        || review.evidenceBlockIDs.size() > DailyReview::maxEvidenceBlocks)
        fail(invalidDateOrEvidence);
    if (review.progressDecision.kind == DailyProgressDecision::Kind::text
        && PlanningText::isBlank(review.progressDecision.text))
        fail(blankProgress);
    const auto next = review.tomorrowDecision.chosenTodoID();
    std::set<QUuid> seen;
    for (const QUuid& id : review.additionalTodoIDs) {
        if (!seen.insert(id).second || (next && *next == id))
            fail(additionalNotDistinct);
    }
    if (review.tomorrowDecision.kind == DailyTomorrowDecision::Kind::none && !review.additionalTodoIDs.empty())
        fail(noneWithAdditional);
}

void validateTodoUpdate(const ActionTodo& todo)
{
    if (PlanningText::isBlank(todo.title))
        fail(blankTodoTitle);
    if (!ActionFeedbackCalendar::isWellFormedKey(todo.address.key))
        fail(invalidTodoAddress);
}

void validateTomorrowTodos(const DailyReview& review, const std::function<bool(const QUuid&)>& isOpenOnNextDay)
{
    const auto next = review.tomorrowDecision.chosenTodoID();
    if (next && !isOpenOnNextDay(*next))
        fail(nextTodoNotOpenTomorrow);
    std::set<QUuid> seen;
    for (const QUuid& id : review.additionalTodoIDs) {
        if (!seen.insert(id).second || (next && *next == id))
            fail(additionalNotDistinct);
        if (!isOpenOnNextDay(id))
            fail(additionalNotOpenTomorrow);
    }
}

} // namespace DailyCloseValidation
