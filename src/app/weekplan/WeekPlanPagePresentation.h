#pragma once

#include "app/shell/GlobalRightContextPolicy.h"
#include "core/Calendar.h"
#include "core/planning/ActionTodo.h"
#include "core/planning/WeekPlanContextSource.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What the week page shows, worked out without a display.
namespace WeekPlanPagePresentation {

// "3月3日 - 9日", "3月31日 - 4月6日"; the key itself when it names no date.
QString weekTitle(const QString& weekKey, const Calendar& calendar);
// The context panel's width for the width offered to the plan area.
int contextPanelWidth(double offeredWidth);

// The rail of the week context panel: 上周留下, 本周目标, 习惯 (a new group), Backlog.
const std::vector<GlobalRightContextItem>& contextItems();
// The rail title of a source; empty for one the rail does not offer.
QString contextTitle(WeekPlanContextSource source);

// The delete confirmation's message: the week's todos that stay (dropped ones not counted),
// under the project's name (none: "这个 Project").
QString deleteMessage(const std::vector<ActionTodo>& weekTodos, const std::optional<QString>& projectName);

// A judgment text's lines as written: CR LF and CR count as one break, empty lines kept.
QStringList judgmentLines(const QString& text);

} // namespace WeekPlanPagePresentation
