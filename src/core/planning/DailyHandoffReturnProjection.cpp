#include "core/planning/DailyHandoffReturnProjection.h"

#include "core/planning/ActionFeedbackCalendar.h"

#include <algorithm>

namespace {

using Line = DailyHandoffReturnProjection::TodoLine;
using State = Line::CanonicalState;

Line lineFor(const QUuid& id, const std::vector<ActionTodo>& todos, const QString& targetDateKey, bool isPrimary)
{
    Line line;
    line.id = id;
    line.isPrimary = isPrimary;
    const auto todo = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
    if (todo == todos.end()) {
        line.state = { State::Kind::missing, {} };
        return line;
    }
    line.title = todo->title;
    switch (todo->state) {
    case ActionTodoState::completed:
        line.state = { State::Kind::completed, {} };
        break;
    case ActionTodoState::dropped:
        line.state = { State::Kind::dropped, {} };
        break;
    case ActionTodoState::open:
        if (todo->address.isDay(targetDateKey))
            line.state = { State::Kind::open, {} };
        else if (todo->address.kind == ActionTodoAddressKind::week)
            line.state = { State::Kind::moved, todo->address.key + QStringLiteral(" 当周") };
        else
            line.state = { State::Kind::moved, todo->address.key };
        break;
    }
    return line;
}

} // namespace

DailyHandoffReturnProjection DailyHandoffReturnProjection::make(
    const DailyReview& review, const std::vector<ActionTodo>& todos, const QString& targetDateKey)
{
    DailyHandoffReturnProjection projection;
    projection.review = review;
    if (const auto primary = review.tomorrowDecision.chosenTodoID())
        projection.primaryLine = lineFor(*primary, todos, targetDateKey, true);
    for (const QUuid& id : review.additionalTodoIDs)
        projection.additionalLines.push_back(lineFor(id, todos, targetDateKey, false));
    projection.sourceCount = static_cast<std::int64_t>(review.evidenceBlockIDs.size());
    return projection;
}

std::optional<QString> DailyHandoffReturnProjection::addressedDateKey(const QString& reviewKey, const Calendar& calendar)
{
    std::vector<int> numbers;
    for (const QString& part : reviewKey.split(QLatin1Char('-'))) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (ok)
            numbers.push_back(value);
    }
    if (numbers.size() != 3)
        return std::nullopt;
    const auto date = calendar.date(numbers[0], numbers[1], numbers[2]);
    if (!date)
        return std::nullopt;
    const QDateTime next = calendar.addingDays(1, *date);
    if (!next.isValid())
        return std::nullopt;
    return ActionFeedbackCalendar::dayKey(next, calendar);
}

QString DailyHandoffReturnProjection::traceTodoSummary() const
{
    QStringList parts;
    if (primaryLine)
        parts << QStringLiteral("1 项首先继续");
    if (!additionalLines.empty())
        parts << QStringLiteral("+ %1").arg(additionalLines.size());
    if (parts.isEmpty())
        return QStringLiteral("没有留下待办");
    return parts.join(QLatin1Char(' '));
}
