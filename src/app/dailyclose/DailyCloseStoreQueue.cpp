#include "app/dailyclose/DailyCloseStore.h"

#include "app/store/StoreContext.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionTodoProjection.h"

#include <algorithm>
#include <cstdint>

namespace {

// What a queued new todo looks like before it exists.
ActionTodo draftTodo(const QUuid& id, const QString& title, const std::optional<QUuid>& projectID, const DailyCloseDraft& draft)
{
    return ActionTodo::newOpen(id, title, std::nullopt, projectID, ActionTodoAddress::day(draft.localDateKey), draft.firstOpenedAt);
}

void takeOut(DailyCloseDraft& draft, const QUuid& id)
{
    if (draft.tomorrowDecision && draft.tomorrowDecision->isTodo(id))
        draft.tomorrowDecision.reset();
    std::erase_if(draft.additionalTodos, [&](const DailyCloseExtraTodo& item) { return item.id == id; });
    const bool today = std::find(draft.currentTodayTodoIDs.begin(), draft.currentTodayTodoIDs.end(), id)
        != draft.currentTodayTodoIDs.end();
    if (const auto found = draft.todoResolutions.find(id);
        today && found != draft.todoResolutions.end() && found->second == DailyCloseTodoResolution::tomorrow)
        draft.todoResolutions.erase(found);
}

void insertTask(DailyCloseDraft& draft, DailyCloseExtraTodo item, std::int64_t index)
{
    const auto position = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(draft.additionalTodos.size()));
    draft.additionalTodos.insert(draft.additionalTodos.begin() + position, std::move(item));
}

bool isToday(const DailyCloseDraft& draft, const QUuid& id)
{
    return std::find(draft.currentTodayTodoIDs.begin(), draft.currentTodayTodoIDs.end(), id) != draft.currentTodayTodoIDs.end();
}

} // namespace

std::optional<ActionTodo> DailyCloseStore::openTodo(const QUuid& todoID) const
{
    const auto found = std::find_if(
        m_links.actionTodos().begin(), m_links.actionTodos().end(), [&](const ActionTodo& t) { return t.id == todoID; });
    if (found == m_links.actionTodos().end() || found->state != ActionTodoState::open)
        return std::nullopt;
    return *found;
}

void DailyCloseStore::ensureDailyReviewDraftForMutation()
{
    if (!m_dailyHandoffDraft && m_dailyHandoffRoute == DailyHandoffRoute::savedReceipt)
        reopenDailyHandoff(m_context.now(), m_context.calendar());
}

std::vector<ActionTodo> DailyCloseStore::dailyReviewTodoCandidates() const
{
    QString key;
    if (m_dailyHandoffDraft)
        key = m_dailyHandoffDraft->localDateKey;
    else if (m_currentDailyReview)
        key = m_currentDailyReview->localDateKey;
    else
        return {};
    std::vector<ActionTodo> result;
    for (const auto& todo : m_links.actionTodos()) {
        if (todo.isOpenOnDay(key))
            result.push_back(todo);
    }
    std::stable_sort(result.begin(), result.end(), ActionTodoProjection::createdBefore);
    return result;
}

std::optional<ActionTodo> DailyCloseStore::dailyReviewCoreTodo() const
{
    if (m_dailyHandoffDraft) {
        const auto& decision = m_dailyHandoffDraft->tomorrowDecision;
        if (!decision || decision->kind == DailyCloseTomorrowDecision::Kind::none)
            return std::nullopt;
        if (decision->kind == DailyCloseTomorrowDecision::Kind::todo)
            return openTodo(decision->todoID);
        return draftTodo(m_dailyHandoffDraft->reviewID, decision->title, decision->projectID, *m_dailyHandoffDraft);
    }
    if (m_currentDailyReview) {
        if (const auto id = m_currentDailyReview->tomorrowDecision.chosenTodoID())
            return openTodo(*id);
    }
    return std::nullopt;
}

std::vector<ActionTodo> DailyCloseStore::dailyReviewTaskTodos() const
{
    std::vector<ActionTodo> result;
    if (m_dailyHandoffDraft) {
        for (const auto& item : m_dailyHandoffDraft->additionalTodos) {
            if (item.kind == DailyCloseExtraTodo::Kind::newTodo)
                result.push_back(draftTodo(item.id, item.title, item.projectID, *m_dailyHandoffDraft));
            else if (auto todo = openTodo(item.id))
                result.push_back(std::move(*todo));
        }
    } else if (m_currentDailyReview) {
        for (const QUuid& id : m_currentDailyReview->additionalTodoIDs) {
            if (auto todo = openTodo(id))
                result.push_back(std::move(*todo));
        }
    }
    return result;
}

bool DailyCloseStore::isDailyReviewTodoSelected(const QUuid& todoID) const
{
    if (m_dailyHandoffDraft) {
        const auto& draft = *m_dailyHandoffDraft;
        if (draft.tomorrowDecision && draft.tomorrowDecision->isTodo(todoID))
            return true;
        if (std::any_of(draft.additionalTodos.begin(), draft.additionalTodos.end(),
                [&](const DailyCloseExtraTodo& item) { return item.id == todoID; }))
            return true;
        const auto found = draft.todoResolutions.find(todoID);
        return found != draft.todoResolutions.end() && found->second == DailyCloseTodoResolution::tomorrow;
    }
    if (!m_currentDailyReview)
        return false;
    const auto& review = *m_currentDailyReview;
    return review.tomorrowDecision.chosenTodoID() == todoID
        || std::find(review.additionalTodoIDs.begin(), review.additionalTodoIDs.end(), todoID) != review.additionalTodoIDs.end();
}

bool DailyCloseStore::addDailyReviewTodo(const QUuid& todoID, DayPlanDestination destination, std::int64_t index)
{
    ensureDailyReviewDraftForMutation();
    if (!m_dailyHandoffDraft || !openTodo(todoID))
        return false;
    auto draft = *m_dailyHandoffDraft;
    takeOut(draft, todoID);
    if (destination == DayPlanDestination::core) {
        draft.demoteCurrentPrimaryToAdditional(randomIdentifier);
        draft.tomorrowDecision = DailyCloseTomorrowDecision::todo(todoID);
    } else {
        insertTask(draft, DailyCloseExtraTodo::existing(todoID), index);
    }
    if (isToday(draft, todoID))
        draft.todoResolutions[todoID] = DailyCloseTodoResolution::tomorrow;
    if (destination == DayPlanDestination::task && draft.tomorrowDecision
        && draft.tomorrowDecision->kind == DailyCloseTomorrowDecision::Kind::none)
        draft.tomorrowDecision.reset();
    setDailyHandoffDraft(std::move(draft));
    return true;
}

std::optional<QUuid> DailyCloseStore::createDailyReviewTodo(const QString& title, const std::optional<QUuid>& projectID,
    DayPlanDestination destination, std::int64_t index, const IdentifierSource& makeIdentifier)
{
    const QString trimmed = title.trimmed();
    ensureDailyReviewDraftForMutation();
    if (trimmed.isEmpty() || !m_dailyHandoffDraft)
        return std::nullopt;
    const QUuid id = makeIdentifier();
    auto draft = *m_dailyHandoffDraft;
    if (destination == DayPlanDestination::task) {
        insertTask(draft, DailyCloseExtraTodo::newTodo(id, trimmed, projectID), index);
        // As with an existing todo: a task withdraws an explicit "no core", which could not be saved.
        if (draft.tomorrowDecision && draft.tomorrowDecision->kind == DailyCloseTomorrowDecision::Kind::none)
            draft.tomorrowDecision.reset();
    } else {
        draft.demoteCurrentPrimaryToAdditional(makeIdentifier);
        draft.tomorrowDecision = DailyCloseTomorrowDecision::newTodo(trimmed, projectID);
    }
    setDailyHandoffDraft(std::move(draft));
    return id;
}

bool DailyCloseStore::moveDailyReviewItem(const QUuid& id, DayPlanDestination destination, std::int64_t index)
{
    ensureDailyReviewDraftForMutation();
    if (!m_dailyHandoffDraft)
        return false;
    auto draft = *m_dailyHandoffDraft;
    const auto item = std::find_if(
        draft.additionalTodos.begin(), draft.additionalTodos.end(), [&](const DailyCloseExtraTodo& e) { return e.id == id; });
    if (item != draft.additionalTodos.end()) {
        if (destination == DayPlanDestination::core) {
            draft.promoteAdditionalToPrimary(id, randomIdentifier);
        } else {
            const DailyCloseExtraTodo moved = *item;
            std::erase_if(draft.additionalTodos, [&](const DailyCloseExtraTodo& e) { return e.id == id; });
            insertTask(draft, moved, index);
        }
        setDailyHandoffDraft(std::move(draft));
        return true;
    }
    if (draft.tomorrowDecision && draft.tomorrowDecision->isTodo(id)) {
        if (destination == DayPlanDestination::core)
            return true;
        draft.tomorrowDecision.reset();
        insertTask(draft, DailyCloseExtraTodo::existing(id), index);
        setDailyHandoffDraft(std::move(draft));
        return true;
    }
    return addDailyReviewTodo(id, destination, index);
}

void DailyCloseStore::removeDailyReviewTodo(const QUuid& todoID)
{
    ensureDailyReviewDraftForMutation();
    if (!m_dailyHandoffDraft)
        return;
    auto draft = *m_dailyHandoffDraft;
    takeOut(draft, todoID);
    setDailyHandoffDraft(std::move(draft));
}

bool DailyCloseStore::dropDailyReviewTodo(const QUuid& todoID, const QDateTime& at)
{
    if (!openTodo(todoID))
        return false;
    if (m_dailyHandoffDraft) {
        auto draft = *m_dailyHandoffDraft;
        takeOut(draft, todoID);
        setDailyHandoffDraft(std::move(draft));
    }
    const bool changed = m_links.mutateActionTodo(todoID, [&](ActionTodo& todo) {
        if (todo.state != ActionTodoState::dropped) {
            todo.state = ActionTodoState::dropped;
            todo.stateChangedAt = at;
            todo.updatedAt = at;
        }
    });
    if (changed)
        m_links.reconcileDayPlanSelection(at, m_context.calendar());
    const auto found = std::find_if(m_links.actionTodos().begin(), m_links.actionTodos().end(), [&](const ActionTodo& t) { return t.id == todoID; });
    return found != m_links.actionTodos().end() && found->state == ActionTodoState::dropped;
}

bool DailyCloseStore::toggleDailyReviewTodoCompletion(const QUuid& todoID, const QDateTime& at)
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffDraft)
        return false;
    const auto found = std::find_if(m_links.actionTodos().begin(), m_links.actionTodos().end(), [&](const ActionTodo& t) { return t.id == todoID; });
    if (found == m_links.actionTodos().end() || !found->address.isDay(m_dailyHandoffDraft->localDateKey)
        || found->state == ActionTodoState::dropped)
        return false;
    const ActionTodoState target = found->state == ActionTodoState::open ? ActionTodoState::completed : ActionTodoState::open;
    const bool changed = m_links.mutateActionTodo(todoID, [&](ActionTodo& todo) {
        if (todo.state != target) {
            todo.state = target;
            todo.stateChangedAt = at;
            todo.updatedAt = at;
        }
    });
    if (changed)
        m_links.reconcileDayPlanSelection(at, m_context.calendar());
    const auto after = std::find_if(m_links.actionTodos().begin(), m_links.actionTodos().end(), [&](const ActionTodo& t) { return t.id == todoID; });
    if (after == m_links.actionTodos().end() || after->state != target)
        return false;
    if (target == ActionTodoState::completed && m_dailyHandoffDraft) {
        auto draft = *m_dailyHandoffDraft;
        takeOut(draft, todoID);
        setDailyHandoffDraft(std::move(draft));
    }
    return true;
}

bool DailyCloseStore::adoptDailyHandoffTomorrowTodo(const QUuid& todoID)
{
    if (m_dailyHandoffRoute != DailyHandoffRoute::composing || !m_dailyHandoffReport
        || dailyHandoffReportComponentState(DailyHandoffReportComponent::tomorrowEntry).phase == ReportComponentPhase::loading
        || !openTodo(todoID))
        return false;
    const auto& continuations = m_dailyHandoffReport->continuations;
    if (std::none_of(continuations.begin(), continuations.end(),
            [&](const DailyHandoffContinuation& c) { return c.tentativeTodoID == todoID; }))
        return false;
    return addDailyReviewTodo(todoID, DayPlanDestination::core, dailyReviewQueueEnd);
}
