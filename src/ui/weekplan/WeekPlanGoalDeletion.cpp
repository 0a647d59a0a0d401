#include "ui/weekplan/WeekPlanGoalDeletion.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/projects/ProjectsStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/shell/WindowSheetHost.h"

#include <QPointer>

namespace WeekPlanGoalDeletion {

void confirm(QWidget* host, AppStore& store, const QUuid& projectID, std::function<QString()> message)
{
    auto* sheet = new ProjectConfirmationSheet(
        { QStringLiteral("删除本周目标？"), message(), QStringLiteral("删除目标"), true },
        [store = &store, projectID] { store->weekPlan().removeWeekPlanProject(projectID); });
    // The host may go while the sheet is open (a rebuilt row): the message stays as it was then.
    const auto follow = [host = QPointer<QWidget>(host), sheet = QPointer<ProjectConfirmationSheet>(sheet), message] {
        if (host && sheet)
            sheet->setMessage(message());
    };
    QObject::connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, sheet, follow);
    QObject::connect(&store.projects(), &ProjectsStore::directionChanged, sheet, follow);
    QObject::connect(&store.weekPlan(), &WeekPlanStore::weekPlanWeekKeyChanged, sheet, follow);
    WindowSheetHost::Options options;
    options.dismissOnScrimClick = true;
    WindowSheetHost::present(host, sheet, options);
}

} // namespace WeekPlanGoalDeletion
