#include "ui/drawer/DrawerRootPanels.h"

#include "app/store/AppStore.h"
#include "ui/drawer/DetailDrawerPresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtsView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace DrawerRootPanels {

QWidget* make(AppStore& store, DayPlanContextSource source, QWidget* parent)
{
    switch (source) {
    // Each built module adds its case here.
    case DayPlanContextSource::thoughts:
        // The timeline's day, read each time the panel renders.
        return new ThoughtsView(
            store, [&store] { return store.todayFlow().date; }, parent);
    case DayPlanContextSource::overview:
    case DayPlanContextSource::handoff:
    case DayPlanContextSource::calendar:
    case DayPlanContextSource::todos:
    case DayPlanContextSource::weeklyContext:
    case DayPlanContextSource::habits:
    case DayPlanContextSource::backlog:
        break;
    }
    return modulePlaceholder(source, parent);
}

QWidget* modulePlaceholder(DayPlanContextSource source, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(
        AppLayout::gutterContent, AppSpacing::x6, AppLayout::gutterContent, AppSpacing::x6);
    column->setSpacing(AppSpacing::x2);
    column->addStretch(1);
    QLabel* heading = DrawerPainting::label(DetailDrawerPresentation::title(source), AppUIFontSize::body,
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
