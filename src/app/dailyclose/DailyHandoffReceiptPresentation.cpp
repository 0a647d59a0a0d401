#include "app/dailyclose/DailyHandoffReceiptPresentation.h"

#include "app/dayplan/DayPlanTexts.h"

#include <algorithm>

namespace DailyHandoffReceiptPresentation {

double gutterWidth(double width)
{
    return std::min(std::max(0.11 * width, 60.0), 200.0);
}

int columnWidth(double width)
{
    return width < 840 ? 390 : 430;
}

std::optional<QString> progressText(const DailyProgressDecision& decision)
{
    QString text;
    switch (decision.kind) {
    case DailyProgressDecision::Kind::text:
        text = decision.text;
        break;
    case DailyProgressDecision::Kind::noClearProgress:
        text = QStringLiteral("没有明确推进");
        break;
    case DailyProgressDecision::Kind::notProvided:
        break;
    }
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> signalText(const std::optional<QString>& signal)
{
    if (!signal || signal->trimmed().isEmpty())
        return std::nullopt;
    return signal;
}

bool hasTomorrowItems(const DailyReview& review)
{
    return review.tomorrowDecision.kind == DailyTomorrowDecision::Kind::todo || !review.additionalTodoIDs.empty();
}

QString footnote(const DailyReview& review)
{
    return hasTomorrowItems(review) ? QStringLiteral("这些任务已加入明天的 Day Plan，明天可以继续调整。")
                                    : QStringLiteral("明天的 Day Plan 保持为空。");
}

std::vector<Card> cards(const DailyReview& review, const std::vector<ActionTodo>& todos, const std::vector<Direction>& directions)
{
    std::vector<Card> result;
    const auto card = [&](const QUuid& id, bool isCore) {
        Card c;
        c.id = id;
        c.isCore = isCore;
        c.roleText = isCore ? QStringLiteral("核心任务") : QStringLiteral("任务");
        const auto todo = std::find_if(todos.begin(), todos.end(), [&](const ActionTodo& t) { return t.id == id; });
        if (todo != todos.end()) {
            const auto project = DayPlanProjectPresentation::make(*todo, directions);
            c.isAvailable = true;
            c.title = todo->title;
            c.projectName = project.name;
            c.projectToken = project.token;
        }
        result.push_back(std::move(c));
    };
    if (review.tomorrowDecision.kind == DailyTomorrowDecision::Kind::todo)
        card(review.tomorrowDecision.todoID, true);
    for (const QUuid& id : review.additionalTodoIDs)
        card(id, false);
    return result;
}

QString headerDetail(const QString& dateTitle, const QString& savedTime)
{
    return dateTitle + QStringLiteral(" · ") + savedTime + QStringLiteral(" 保存");
}

} // namespace DailyHandoffReceiptPresentation
