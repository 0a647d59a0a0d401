#include "app/dayplan/DayPlanBoardRules.h"

#include "core/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

QString dayPlanDisplayModeName(DayPlanDisplayMode mode)
{
    return mode == DayPlanDisplayMode::day ? QStringLiteral("当天") : QStringLiteral("近日");
}

namespace DayPlanQueueInsertionTarget {

int index(const QUuid& hovering, bool belowMidpoint, const std::vector<QUuid>& orderedIDs,
    const std::optional<QUuid>& draggingID)
{
    std::vector<QUuid> others;
    for (const QUuid& id : orderedIDs)
        if (id != draggingID)
            others.push_back(id);
    if (draggingID && hovering == *draggingID) {
        const auto at = std::find(orderedIDs.begin(), orderedIDs.end(), hovering);
        if (at == orderedIDs.end())
            return int(others.size());
        return int(std::count_if(orderedIDs.begin(), at, [&](const QUuid& id) { return id != *draggingID; }));
    }
    const auto at = std::find(others.begin(), others.end(), hovering);
    if (at == others.end())
        return int(others.size());
    return int(at - others.begin()) + (belowMidpoint ? 1 : 0);
}

} // namespace DayPlanQueueInsertionTarget

namespace DayPlanSelectedTaskDragTarget {

std::optional<DayPlanDragTarget> target(const QUuid& dragging, double verticalTranslation, double rowStride,
    const std::vector<QUuid>& orderedIDs)
{
    if (!(rowStride > 0) || orderedIDs.empty())
        return std::nullopt;
    const auto at = std::find(orderedIDs.begin(), orderedIDs.end(), dragging);
    if (at == orderedIDs.end())
        return std::nullopt;
    const auto i = static_cast<long long>(at - orderedIDs.begin());
    if (verticalTranslation <= -rowStride * double(i + 2))
        return DayPlanDragTarget::core();
    if (std::abs(verticalTranslation) < rowStride / 2)
        return std::nullopt;
    const double quotient = std::round(verticalTranslation / rowStride); // halves away from zero
    if (!std::isfinite(quotient) || std::abs(quotient) > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    const long long last = static_cast<long long>(orderedIDs.size()) - 1;
    const long long candidate = std::min(i + static_cast<long long>(quotient), last);
    if (candidate < 0)
        return i == 0 ? std::nullopt : std::optional(DayPlanDragTarget::task(0));
    if (candidate == i)
        return std::nullopt;
    return DayPlanDragTarget::task(int(candidate));
}

} // namespace DayPlanSelectedTaskDragTarget

namespace DayPlanBoardLayout {

std::optional<int> writingMarginWidth(double viewportWidth, DayPlanDisplayMode mode)
{
    if (mode == DayPlanDisplayMode::nearby)
        return std::nullopt;
    const double available = viewportWidth - 2 * 32 - dayPanelWidth - 24;
    if (available < 180)
        return std::nullopt;
    return int(std::min(available, 280.0));
}

double taskDropMinimumHeight(double viewportHeight, bool hasCore, bool hasPersistenceIssue)
{
    const double used = (32 + 72) + (hasPersistenceIssue ? 76 : 0) + ((hasCore ? 84 : 8) + 8 + 36) + 28 + (8 + 36);
    return std::max(72.0, viewportHeight - used);
}

} // namespace DayPlanBoardLayout

QString DayPlanQueueRow::id() const
{
    if (const auto* text = std::get_if<QString>(&value))
        return *text;
    return QStringLiteral("todo-") + Json::uuidText(std::get<ActionTodo>(value).id);
}

namespace DayPlanQueueRules {

namespace {
std::vector<QUuid> idsOf(const std::vector<ActionTodo>& todos)
{
    std::vector<QUuid> ids;
    ids.reserve(todos.size());
    for (const ActionTodo& todo : todos)
        ids.push_back(todo.id);
    return ids;
}
} // namespace

std::vector<DayPlanQueueRow> rows(const std::vector<ActionTodo>& taskTodos, const std::optional<QUuid>& dragging,
    const std::optional<DayPlanDragTarget>& target, bool isDirectTaskDrag)
{
    std::vector<DayPlanQueueRow> result;
    if (isDirectTaskDrag || !target || target->kind == DayPlanDragTarget::Kind::core) {
        for (const ActionTodo& todo : taskTodos)
            result.push_back({ todo });
        return result;
    }
    const int e = target->index;
    const QString placeholder = QStringLiteral("placeholder-%1").arg(e);
    int k = 0;
    for (const ActionTodo& todo : taskTodos) {
        if (todo.id == dragging) {
            result.push_back({ todo });
            continue;
        }
        if (k == e)
            result.push_back({ placeholder });
        result.push_back({ todo });
        ++k;
    }
    if (k == e)
        result.push_back({ placeholder });
    return result;
}

std::optional<DayPlanDragTarget> directDragTarget(
    const QUuid& dragging, double verticalTranslation, const std::vector<QUuid>& orderedIDs, bool isViewingToday)
{
    auto t = DayPlanSelectedTaskDragTarget::target(dragging, verticalTranslation, directDragRowStride, orderedIDs);
    if (t && t->kind == DayPlanDragTarget::Kind::core && !isViewingToday)
        return std::nullopt;
    return t;
}

std::optional<Edge> directInsertionEdge(const QUuid& todoID, const std::vector<ActionTodo>& taskTodos,
    const std::optional<QUuid>& dragging, const std::optional<DayPlanDragTarget>& target, bool isDirectTaskDrag)
{
    if (!isDirectTaskDrag || !target || target->kind != DayPlanDragTarget::Kind::task)
        return std::nullopt;
    std::vector<QUuid> remaining;
    for (const ActionTodo& todo : taskTodos)
        if (todo.id != dragging)
            remaining.push_back(todo.id);
    const int h = target->index;
    if (h >= 0 && h < int(remaining.size()))
        return remaining[size_t(h)] == todoID ? std::optional(Edge::top) : std::nullopt;
    if (!remaining.empty() && remaining.back() == todoID)
        return Edge::bottom;
    return std::nullopt;
}

DayPlanDragTarget hoverTarget(const std::optional<QUuid>& hoveredCard, double yInCard,
    const std::vector<ActionTodo>& taskTodos, const std::optional<QUuid>& dragging)
{
    const auto ids = idsOf(taskTodos);
    if (hoveredCard)
        return DayPlanDragTarget::task(
            DayPlanQueueInsertionTarget::index(*hoveredCard, yInCard > cardMidpoint, ids, dragging));
    const auto remaining = std::count_if(ids.begin(), ids.end(), [&](const QUuid& id) { return id != dragging; });
    return DayPlanDragTarget::task(int(remaining));
}

} // namespace DayPlanQueueRules

namespace DayPlanBoardRules {

bool canMutateTodoState(const QDateTime& selectedDate, const QDateTime& now, const Calendar& calendar)
{
    return !(calendar.startOfDay(now) < calendar.startOfDay(selectedDate));
}

std::set<QUuid> handoffIDs(const std::optional<DayPlanHandoffProjection>& projection)
{
    std::set<QUuid> ids;
    if (!projection)
        return ids;
    if (projection->primary)
        ids.insert(projection->primary->id);
    for (const ActionTodo& todo : projection->additional)
        ids.insert(todo.id);
    return ids;
}

bool canAdd(DayPlanDestination destination, bool isPlanEditable, bool isViewingToday)
{
    return isPlanEditable && (destination == DayPlanDestination::task || isViewingToday);
}

bool showsCoreSection(bool isViewingToday, bool hasCore) { return isViewingToday || hasCore; }

bool showsCorePlaceholder(const std::optional<DayPlanDragTarget>& target, const std::optional<QUuid>& dragging,
    const std::optional<QUuid>& coreID, bool isDirectTaskDrag)
{
    return target && target->kind == DayPlanDragTarget::Kind::core && dragging != coreID && !isDirectTaskDrag;
}

QString issueHeadline(bool isSave)
{
    return isSave ? QStringLiteral("这次调整还没有保存") : QStringLiteral("今天的选择暂时无法读取");
}

QString issueDetail(bool isSave, const QString& dayKey)
{
    return (isSave ? QStringLiteral("保存") : QStringLiteral("读取")) + QStringLiteral(" · ") + dayKey;
}

} // namespace DayPlanBoardRules

namespace DayPlanReminderReadLayout {
double height(double viewportHeight) { return std::max<double>(minimumHeight, viewportHeight / 2); }
} // namespace DayPlanReminderReadLayout

namespace DayPlanReminderEditorLayout {
double width(double viewportWidth)
{
    return std::min<double>(idealWidth, std::max<double>(minimumWidth, viewportWidth - 2 * horizontalViewportMargin));
}
} // namespace DayPlanReminderEditorLayout

namespace DayPlanMorningCaretRevealPolicy {

std::optional<double> targetOriginY(
    const QRectF& caretRect, const QRectF& visibleRect, const QRectF& documentBounds, double padding)
{
    if (visibleRect.contains(caretRect))
        return std::nullopt;
    double v = 0;
    if (caretRect.bottom() > visibleRect.bottom())
        v = caretRect.bottom() + padding - visibleRect.height();
    else if (caretRect.top() < visibleRect.top())
        v = caretRect.top() - padding;
    else
        return std::nullopt;
    const double top = documentBounds.top();
    return std::min(std::max(top, documentBounds.bottom() - visibleRect.height()), std::max(v, top));
}

} // namespace DayPlanMorningCaretRevealPolicy
