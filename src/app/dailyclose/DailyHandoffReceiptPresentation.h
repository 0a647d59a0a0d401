#pragma once

#include "core/Direction.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/DailyReview.h"

#include "core/Theme.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// What the receipt of a saved close shows, from the review and the todos alone.
namespace DailyHandoffReceiptPresentation {

// The leading gutter and the receipt column for a page `width` wide.
double gutterWidth(double width);
int columnWidth(double width);

// "你留下的": the progress as saved; none when nothing was said.
std::optional<QString> progressText(const DailyProgressDecision& decision);
// "值得记住的": the signal unless it is absent or blank.
std::optional<QString> signalText(const std::optional<QString>& signal);
bool hasTomorrowItems(const DailyReview& review);
QString footnote(const DailyReview& review);

struct Card {
    QUuid id;
    bool isCore = false;
    bool isAvailable = false; // false: "这个 Todo 已不可用"
    QString title;
    QString projectName;
    ThemeColorToken projectToken = ThemeColorToken::unconfirmed; // unconfirmed: the neutral colour
    QString roleText; // "核心任务" or "任务"
    friend bool operator==(const Card&, const Card&) = default;
};
// The core card first (when the next day has a core todo), then the tasks in saved order.
std::vector<Card> cards(const DailyReview& review, const std::vector<ActionTodo>& todos, const std::vector<Direction>& directions);

// "3月5日 · 18:20 保存"
QString headerDetail(const QString& dateTitle, const QString& savedTime);

} // namespace DailyHandoffReceiptPresentation
