#include "app/weekplan/WeekPlanRules.h"

#include <algorithm>
#include <set>

namespace WeekPlanRules {

namespace {

bool isCard(const ProjectWeeklyContext& context) { return context.isInDirection && context.goalText.has_value(); }

void sortByOrder(std::vector<ProjectWeeklyContext>& contexts)
{
    std::stable_sort(contexts.begin(), contexts.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
}

std::int64_t afterLast(const std::vector<ProjectWeeklyContext>& contexts)
{
    std::optional<std::int64_t> largest;
    for (const auto& context : contexts)
        largest = std::max(largest.value_or(context.order), context.order);
    return largest ? *largest + 1 : 0;
}

} // namespace

std::vector<ProjectWeeklyContext> directionContexts(const std::vector<ProjectWeeklyContext>& contexts)
{
    std::vector<ProjectWeeklyContext> result;
    std::copy_if(contexts.begin(), contexts.end(), std::back_inserter(result), isCard);
    sortByOrder(result);
    return result;
}

std::vector<Direction> goalAvailableProjects(
    const std::vector<ProjectWeeklyContext>& contexts, const std::vector<Direction>& directions)
{
    std::set<QUuid> taken;
    for (const auto& context : contexts) {
        if (context.goalText)
            taken.insert(context.projectID);
    }
    std::vector<Direction> result;
    for (const Direction& direction : directions) {
        if (direction.kind != DirectionKind::pending && !taken.contains(direction.id))
            result.push_back(direction);
    }
    return result;
}

std::optional<Direction> project(const std::vector<Direction>& directions, const QUuid& projectID)
{
    const auto found = std::find_if(
        directions.begin(), directions.end(), [&](const Direction& direction) { return direction.id == projectID; });
    if (found == directions.end() || found->kind == DirectionKind::pending)
        return std::nullopt;
    return *found;
}

std::vector<ActionTodo> weekTodos(
    const std::vector<ActionTodo>& todos, const QString& weekKey, const QUuid& projectID, bool includeProcessed)
{
    std::vector<ActionTodo> result;
    for (const ActionTodo& todo : todos) {
        if (todo.projectID == projectID && todo.address.isWeek(weekKey) && (includeProcessed || !todo.isProcessed()))
            result.push_back(todo);
    }
    // Open before processed (completed and dropped rank alike), so the order is a strict weak one.
    std::stable_sort(result.begin(), result.end(), [](const ActionTodo& a, const ActionTodo& b) {
        const bool aOpen = a.state == ActionTodoState::open;
        const bool bOpen = b.state == ActionTodoState::open;
        if (aOpen != bOpen)
            return aOpen;
        if (a.createdAt != b.createdAt)
            return a.createdAt < b.createdAt;
        return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
    });
    return result;
}

const ProjectWeeklyContext* find(const std::vector<ProjectWeeklyContext>& contexts, const QUuid& projectID)
{
    const auto found = std::find_if(contexts.begin(), contexts.end(),
        [&](const ProjectWeeklyContext& context) { return context.projectID == projectID; });
    return found == contexts.end() ? nullptr : &*found;
}

std::vector<ProjectWeeklyContext> withSaved(
    std::vector<ProjectWeeklyContext> contexts, const std::vector<ProjectWeeklyContext>& saved)
{
    bool appended = false;
    for (const ProjectWeeklyContext& context : saved) {
        const auto found = std::find_if(contexts.begin(), contexts.end(),
            [&](const ProjectWeeklyContext& c) { return c.projectID == context.projectID; });
        if (found != contexts.end()) {
            *found = context;
        } else {
            contexts.push_back(context);
            appended = true;
        }
    }
    if (appended || saved.size() > 1)
        sortByOrder(contexts);
    return contexts;
}

std::vector<ProjectWeeklyContext> withoutProject(std::vector<ProjectWeeklyContext> contexts, const QUuid& projectID)
{
    std::erase_if(contexts, [&](const ProjectWeeklyContext& context) { return context.projectID == projectID; });
    for (std::size_t index = 0; index < contexts.size(); ++index)
        contexts[index].order = static_cast<std::int64_t>(index);
    return contexts;
}

ProjectWeeklyContext addedProject(const std::vector<ProjectWeeklyContext>& contexts, const QString& weekKey,
    const QUuid& projectID, const ProjectWeeklyContext* source, const QDateTime& now)
{
    ProjectWeeklyContext context;
    context.localWeekStartKey = weekKey;
    context.projectID = projectID;
    if (source) {
        context.goalText = source->goalText;
        context.timeReferenceKind = source->timeReferenceKind;
        context.durationMinutes = source->durationMinutes;
    }
    context.order = static_cast<std::int64_t>(contexts.size());
    context.isInDirection = true;
    context.updatedAt = now;
    return context;
}

std::optional<ProjectWeeklyContext> createdGoal(const std::vector<ProjectWeeklyContext>& contexts,
    const QString& weekKey, const QString& title, const QUuid& projectID,
    const std::optional<WeeklyTimeReferenceKind>& kind, const std::optional<std::int64_t>& minutes, const QDateTime& now)
{
    const auto trimmed = ProjectWeeklyContext::trimmedOrNil(title);
    if (!trimmed)
        return std::nullopt;
    ProjectWeeklyContext context;
    if (const ProjectWeeklyContext* existing = find(contexts, projectID)) {
        context = *existing;
        context.order = afterLast(directionContexts(contexts));
    } else {
        context.localWeekStartKey = weekKey;
        context.projectID = projectID;
        context.order = afterLast(contexts);
    }
    context.goalText = trimmed;
    context.timeReferenceKind = kind;
    context.durationMinutes = kind ? minutes : std::nullopt;
    context.isInDirection = true;
    context.updatedAt = now;
    return context;
}

ProjectWeeklyContext withDirection(
    const std::vector<ProjectWeeklyContext>& contexts, ProjectWeeklyContext context, bool included, const QDateTime& now)
{
    if (included)
        context.order = afterLast(directionContexts(contexts));
    context.isInDirection = included;
    context.updatedAt = now;
    return context;
}

std::optional<std::vector<ProjectWeeklyContext>> reordered(const std::vector<ProjectWeeklyContext>& contexts,
    const QUuid& moved, const std::optional<QUuid>& before, const QDateTime& now)
{
    const auto movedContext = std::find_if(contexts.begin(), contexts.end(),
        [&](const ProjectWeeklyContext& context) { return context.projectID == moved && context.goalText; });
    if (movedContext == contexts.end())
        return std::nullopt;
    std::vector<ProjectWeeklyContext> cards = directionContexts(contexts);
    std::erase_if(cards, [&](const ProjectWeeklyContext& context) { return context.projectID == moved; });
    ProjectWeeklyContext placed = *movedContext;
    placed.isInDirection = true;
    auto at = cards.end();
    if (before) {
        at = std::find_if(
            cards.begin(), cards.end(), [&](const ProjectWeeklyContext& context) { return context.projectID == *before; });
    }
    cards.insert(at, placed);
    std::set<QUuid> placedProjects;
    for (const auto& context : cards)
        placedProjects.insert(context.projectID);
    std::vector<ProjectWeeklyContext> rest;
    std::copy_if(contexts.begin(), contexts.end(), std::back_inserter(rest),
        [&](const ProjectWeeklyContext& context) { return !placedProjects.contains(context.projectID); });
    sortByOrder(rest);
    cards.insert(cards.end(), rest.begin(), rest.end());
    for (std::size_t index = 0; index < cards.size(); ++index) {
        cards[index].order = static_cast<std::int64_t>(index);
        cards[index].updatedAt = now;
    }
    return cards;
}

} // namespace WeekPlanRules
