#pragma once

#include <QString>
#include <QUuid>

#include <functional>

class AppStore;
class QWidget;

namespace WeekPlanGoalDeletion {

// Asks "删除本周目标？" over `host` before removing the project's goal of this week. The message
// is read again from the store whenever the todos it counts or the project's name change, so
// the open dialog follows the goal.
void confirm(QWidget* host, AppStore& store, const QUuid& projectID, std::function<QString()> message);

} // namespace WeekPlanGoalDeletion
