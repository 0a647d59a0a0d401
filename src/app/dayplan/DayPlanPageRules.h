#pragma once

#include "core/Calendar.h"
#include "core/planning/DayPlanHandoffProjection.h"
#include "core/planning/DayPlanResidualTodo.h"
#include "core/planning/DayPlanSelection.h"
#include "core/planning/ProjectWeeklyContext.h"

#include <QDateTime>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

// The pure rules of the day plan page and its planning context.
namespace DayPlanPageRules {

// 356 below a page of 1,120, else 392.
int contextWidth(int pageWidth);
// The quick composer over a board: 420...640 wide, 24 from the right, 92 from the top.
QRect composerFrame(int boardWidth, int height);

// "30m", "1h", "1h 30m", "168h".
QString durationText(std::int64_t minutes);
// "希望投入 2h" / "最多投入 1h 30m"; none without a kind or minutes.
std::optional<QString> weeklyReferenceText(const ProjectWeeklyContext& context);
// "<name> · This Week", or "已移除的 Project · This Week".
QString weeklyCaption(const std::optional<QString>& projectName);
// The name of a weekly goal's 添加本周行动: "为 Alpha 添加本周行动".
QString weeklyGoalAddName(const std::optional<QString>& projectName);

// The handoff section of the planning context for a plan day.
struct HandoffSection {
    std::optional<DayPlanHandoffProjection> shown; // already without the planned todos in the day plan mode
    std::vector<ActionTodo> handedOver;
    std::vector<DayPlanResidualTodo> leftovers;
    bool showsNote = false;
    std::optional<QString> emptyText; // only when both lists are empty
};
HandoffSection handoffSection(const std::optional<DayPlanHandoffProjection>& full,
    const DayPlanSelection& selection, std::vector<DayPlanResidualTodo> residual, bool isDailyReview,
    bool isEditable);

} // namespace DayPlanPageRules
