#include "ui/shell/ShellPages.h"

#include "app/shell/GlobalRightContextPolicy.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "ui/dailyclose/DailyHandoffReceiptView.h"
#include "ui/dailyclose/DailyHandoffSourceLocatorView.h"
#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/direction/DirectionView.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/focus/FocusView.h"
#include "ui/insights/InsightsView.h"
#include "ui/projects/ProjectView.h"
#include "ui/records/RecordsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/ModulePlaceholderView.h"
#include "ui/style/AppLayout.h"
#include "ui/today/TodayScreen.h"
#include "ui/weekplan/WeekPlanView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The right column of the time flow until the detail drawer is plugged in: its rail of
// day sources, icons only, over an empty panel.
QWidget* placeholderDrawer(AppStore& store, QWidget* parent)
{
    GlobalRightContextView::Options options;
    options.width = AppLayout::inspectorWidth;
    options.items = GlobalRightContextPolicy::zedeRiviItems();
    options.allowsExpansion = false;
    options.initiallyCollapsed = true;
    options.showsLabelsWhenExpanded = true;
    options.title = GlobalRightContextPolicy::title(DayPlanContextSource::overview);
    QSet<QString> available;
    for (const auto& item : options.items)
        available.insert(item.source);
    options.availableSources = available;
    auto* view = new GlobalRightContextView(options, &store.userDefaults(), parent);
    view->setSelectedSource(GlobalRightContextPolicy::sourceName(DayPlanContextSource::overview));
    QObject::connect(view, &GlobalRightContextView::sourceSelected, view, [view](const QString& source) {
        view->setSelectedSource(source);
        if (const auto parsed = Json::enumFromName<DayPlanContextSource>(source))
            view->setTitle(GlobalRightContextPolicy::title(*parsed));
    });
    view->setContent(new QWidget(view));
    return view;
}

} // namespace

ShellPages ShellPages::standard()
{
    ShellPages pages;
    pages.today = [](AppStore& store, QWidget* parent) -> QWidget* { return new TodayScreen(store, parent); };
    pages.detailDrawer
        = [](AppStore& store, QWidget* parent) -> QWidget* { return new DetailDrawerView(store, parent); };
    pages.sections[ShellSection::project] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ProjectView(store, std::nullopt, parent);
    };
    pages.sections[ShellSection::records]
        = [](AppStore& store, QWidget* parent) -> QWidget* { return new RecordsView(store, parent); };
    pages.sections[ShellSection::dayPlan] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new DayPlanView(store, store.now(), parent);
    };
    // Focus screen and directions.
    pages.sections[ShellSection::focus]
        = [](AppStore& store, QWidget* parent) -> QWidget* { return new FocusView(store, parent); };
    pages.sections[ShellSection::direction]
        = [](AppStore& store, QWidget* parent) -> QWidget* { return new DirectionView(store.projects(), parent); };
    // Week plan and weekly feedback: one page in the store's mode.
    pages.sections[ShellSection::weekPlan]
        = [](AppStore& store, QWidget* parent) -> QWidget* { return new WeekPlanView(store, parent); };
    pages.sections[ShellSection::insights]
        = [](AppStore& store, QWidget* parent) -> QWidget* { return new InsightsView(store, {}, parent); };
    // "收好今天": the close being composed, else the receipt of the saved one. The shell that
    // hosts the page hands in its reveal counter and the composer to open first.
    const DailyHandoffView::LocatorFactory sourceLocator = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new DailyHandoffSourceLocatorView(store, parent);
    };
    pages.sections[ShellSection::dailyShutdown] = [sourceLocator](AppStore& store, QWidget* parent) -> QWidget* {
        if (store.dailyClose().dailyHandoffRoute() != DailyHandoffRoute::composing)
            return new DailyHandoffReceiptView(store, {}, parent);
        AppShellView* shell = nullptr;
        for (QObject* up = parent; up && !shell; up = up->parent())
            shell = qobject_cast<AppShellView*>(up);
        DailyHandoffView::Options options;
        options.makeSourceLocator = sourceLocator;
        if (shell) {
            options.reportRevealRequest = shell->dailyReviewReportRevealRequest();
            options.initialComposerDestination = shell->takeInitialDailyReviewComposerDestination();
        }
        auto* page = new DailyHandoffView(store, std::move(options), parent);
        if (shell)
            QObject::connect(shell, &AppShellView::dailyReviewReportRevealRequestChanged, page, &DailyHandoffView::setReportRevealRequest);
        return page;
    };
    // The settings section has no page of its own: the settings page covers it while open.
    pages.sections[ShellSection::settings] = [](AppStore&, QWidget* parent) -> QWidget* {
        return new ModulePlaceholderView(ShellSection::settings, parent);
    };
    return pages;
}

QWidget* ShellPages::makeToday(AppStore& store, QWidget* parent) const
{
    // Pages a caller leaves out (tests of one page) are blank.
    return today ? today(store, parent) : new QWidget(parent);
}

QWidget* ShellPages::makeDetailDrawer(AppStore& store, QWidget* parent) const
{
    return detailDrawer ? detailDrawer(store, parent) : placeholderDrawer(store, parent);
}

QWidget* ShellPages::makeSection(ShellSection section, AppStore& store, QWidget* parent) const
{
    const ShellSection key = section == ShellSection::weeklyFeedback ? ShellSection::weekPlan : section;
    if (const auto found = sections.find(key); found != sections.end() && found->second)
        return found->second(store, parent);
    return new QWidget(parent);
}
