#include "ui/drawer/DrawerRootPanels.h"

#include "app/store/AppStore.h"
#include "ui/dayplan/DayPlanCalendarPanel.h"
#include "ui/dayplan/DayPlanContextView.h"
#include "ui/drawer/DetailDrawerPresentation.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtsView.h"
#include "ui/todos/BacklogPanel.h"
#include "ui/todos/HabitPanel.h"
#include "ui/todos/TodoDrawerPanel.h"

#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QVBoxLayout>

namespace DrawerRootPanels {

namespace {

// The drawer that shows `widget`, looked up when the user acts (the panel is made before
// it is placed in the drawer).
DetailDrawerView* drawerOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* drawer = qobject_cast<DetailDrawerView*>(w))
            return drawer;
    }
    return nullptr;
}

QWidget* planningPanel(AppStore& store, DayPlanContextSource source, QWidget* parent)
{
    auto holder = std::make_shared<QPointer<QWidget>>();
    DayPlanContextInputs inputs;
    inputs.selectedDate = store.now();
    inputs.isEditable = true;
    inputs.editTodo = [holder](const ActionTodo& todo) {
        if (DetailDrawerView* drawer = drawerOf(*holder))
            drawer->openContextTodoEditor(todo);
    };
    inputs.beginDrag = [holder](const QUuid& id) -> QMimeData* {
        DetailDrawerView* drawer = drawerOf(*holder);
        return drawer ? drawer->beginContextTodoDrag(id) : nullptr;
    };
    inputs.draggingTodoID = [holder]() -> std::optional<QUuid> {
        DetailDrawerView* drawer = drawerOf(*holder);
        return drawer ? drawer->draggingContextTodoID() : std::nullopt;
    };
    auto* view = new DayPlanAuxiliaryContextView(store, source, std::move(inputs), parent);
    *holder = view;
    return view;
}

} // namespace

QWidget* make(AppStore& store, DayPlanContextSource source, QWidget* parent)
{
    switch (source) {
    case DayPlanContextSource::handoff:
    case DayPlanContextSource::weeklyContext:
        return planningPanel(store, source, parent);
    case DayPlanContextSource::calendar:
        return new DayPlanCalendarPanel(store, store.now(), nullptr, parent);
    case DayPlanContextSource::thoughts:
        // The timeline's day, read each time the panel renders.
        return new ThoughtsView(
            store, [&store] { return store.timeline().todayFlow().date; }, parent);
    case DayPlanContextSource::todos:
        return new TodoDrawerPanel(store, parent);
    case DayPlanContextSource::habits:
        return new HabitPanel(store, parent);
    case DayPlanContextSource::backlog:
        return new BacklogPanel(store, parent);
    // Each built module adds its case here.
    case DayPlanContextSource::overview:
        break;
    }
    return modulePlaceholder(source, parent);
}

QWidget* modulePlaceholder(DayPlanContextSource source, QWidget* parent)
{
    return modulePlaceholder(DetailDrawerPresentation::title(source), parent);
}

QWidget* modulePlaceholder(const QString& title, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(
        AppLayout::gutterContent, AppSpacing::x6, AppLayout::gutterContent, AppSpacing::x6);
    column->setSpacing(AppSpacing::x2);
    column->addStretch(1);
    QLabel* heading = DrawerPainting::label(title, AppUIFontSize::body,
        QFont::DemiBold, AppColor::textSecondary(), box);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel* line = DrawerPainting::label(QStringLiteral("这个模块还没有在此版本中提供。"),
        AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), box);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    column->addStretch(2);
    box->setObjectName(QStringLiteral("modulePlaceholder"));
    return box;
}

} // namespace DrawerRootPanels
