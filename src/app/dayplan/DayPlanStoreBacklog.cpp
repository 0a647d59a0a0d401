// The later list: entries by bucket, edited, moved, dropped and restored, and promoted into
// a todo of today or of this week.
#include "app/dayplan/DayPlanStore.h"

#include "app/store/AppStoreErrors.h"
#include "app/store/StoreContext.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/BacklogRepository.h"

#include <algorithm>

namespace {

const QString backlogOperation = QStringLiteral("backlog");
const QString backlogRepositoryUnavailable = QStringLiteral("Backlog repository unavailable.");
const QString todoRepositoryUnavailable = QStringLiteral("Todo repository unavailable.");

const BacklogItem* findItem(const std::vector<BacklogItem>& items, const QUuid& id)
{
    const auto item = std::find_if(items.begin(), items.end(), [&](const BacklogItem& i) { return i.id == id; });
    return item == items.end() ? nullptr : &*item;
}

} // namespace

bool DayPlanStore::persistBacklogItem(const BacklogItem& item)
{
    // Without storage a change would be lost at exit while looking saved: refuse it.
    if (!m_context.backlogRepository()) {
        m_context.reportStorageFailure(backlogOperation, PersistenceState::unavailable(backlogRepositoryUnavailable));
        return false;
    }
    try {
        m_context.backlogRepository()->saveBacklogItem(item);
    } catch (...) {
        m_context.reportStorageFailure(backlogOperation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_context.reportStorageSuccess(backlogOperation);
    return true;
}

std::optional<QUuid> DayPlanStore::createBacklogItem(const QString& title, const std::optional<QString>& note,
    const std::optional<QUuid>& projectID, BacklogBucket bucket, const QDateTime& at,
    const IdentifierSource& makeIdentifier)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    BacklogItem item;
    item.id = makeIdentifier();
    item.title = trimmed;
    item.note = BacklogItem::normalizedNote(note);
    item.projectID = projectID;
    item.bucket = bucket;
    item.createdAt = at;
    item.updatedAt = at;
    item.state = BacklogItemState::open;
    if (!persistBacklogItem(item))
        return std::nullopt;
    std::vector<BacklogItem> items = m_backlogItems;
    items.push_back(item);
    setBacklogItems(std::move(items));
    return item.id;
}

bool DayPlanStore::mutateBacklogItem(const QUuid& itemID, const std::function<void(BacklogItem&)>& mutation)
{
    const BacklogItem* stored = findItem(m_backlogItems, itemID);
    if (!stored)
        return false;
    BacklogItem changed = *stored;
    mutation(changed);
    if (changed == *stored)
        return true;
    if (!persistBacklogItem(changed))
        return false;
    std::vector<BacklogItem> items = m_backlogItems;
    items[stored - m_backlogItems.data()] = std::move(changed);
    setBacklogItems(std::move(items));
    return true;
}

bool DayPlanStore::updateBacklogItem(const QUuid& itemID, const QString& title, const std::optional<QString>& note,
    const std::optional<QUuid>& projectID, BacklogBucket bucket, const QDateTime& at)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty())
        return false;
    return mutateBacklogItem(itemID, [&](BacklogItem& item) {
        item.title = trimmed;
        item.note = BacklogItem::normalizedNote(note);
        item.projectID = projectID;
        item.bucket = bucket;
        item.updatedAt = at;
    });
}

bool DayPlanStore::moveBacklogItem(const QUuid& itemID, BacklogBucket to, const QDateTime& at)
{
    return mutateBacklogItem(itemID, [&](BacklogItem& item) {
        item.bucket = to;
        item.updatedAt = at;
    });
}

bool DayPlanStore::setBacklogItemState(const QUuid& itemID, BacklogItemState state, const QDateTime& at)
{
    return mutateBacklogItem(itemID, [&](BacklogItem& item) {
        if (item.state == state)
            return;
        item.state = state;
        item.updatedAt = at;
    });
}

bool DayPlanStore::promoteBacklogItem(const QUuid& itemID, ActionTodoBucket to, const QDateTime& at,
    const Calendar& cal, const IdentifierSource& makeIdentifier)
{
    const BacklogItem* item = findItem(m_backlogItems, itemID);
    if (!item || item->state == BacklogItemState::dropped)
        return false;
    if (!m_context.actionFeedbackRepository()) {
        m_context.reportStorageFailure(QStringLiteral("todos"), PersistenceState::unavailable(todoRepositoryUnavailable));
        return false;
    }
    if (!m_context.backlogRepository()) {
        m_context.reportStorageFailure(backlogOperation, PersistenceState::unavailable(backlogRepositoryUnavailable));
        return false;
    }
    const ActionTodo todo = ActionTodo::newOpen(makeIdentifier(), item->title, item->note, item->projectID,
        to == ActionTodoBucket::today ? ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(at, cal))
                                      : ActionTodoAddress::week(ActionFeedbackCalendar::weekKey(at, cal)),
        at);
    // One transaction: the todo exists exactly when the entry is gone.
    try {
        m_context.backlogRepository()->promoteBacklogItem(itemID, todo);
    } catch (...) {
        m_context.reportStorageFailure(backlogOperation, PersistenceState::saveFailed(AppStoreErrors::describeCurrent()));
        return false;
    }
    m_context.reportStorageSuccess(backlogOperation);
    std::vector<BacklogItem> items = m_backlogItems;
    items.erase(items.begin() + (item - m_backlogItems.data()));
    std::vector<ActionTodo> todos = m_actionTodos;
    todos.push_back(std::move(todo));
    setActionTodos(std::move(todos));
    setBacklogItems(std::move(items));
    return true;
}
