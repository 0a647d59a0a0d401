#include "ShellStoreFixture.h"
#include "app/weekplan/WeekPlanStore.h"

#include "core/ZedeRiviDayBoundary.h"
#include "ui/shell/AppShellView.h"
#include "ui/weekplan/WeekPlanView.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/TopToolbarView.h"
#include "ui/style/AppColor.h"

#include <QLabel>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One written event of the editor, as capture hands it to the store every 5 s.
ActivityCaptureUpdate editorUpdate(AppStore& store, const QDateTime& start, const QDateTime& at)
{
    CapturedActivityEvent event;
    event.id = QUuid::fromString(QStringLiteral("{6a1d2f0e-0000-4000-8000-000000000001}"));
    event.startedAt = start;
    event.endedAt = at;
    event.appName = QStringLiteral("Editor");
    event.bundleId = QStringLiteral("editor");
    event.windowTitle = QStringLiteral("notes.md");
    store.repository()->appendActivityEvent(event);
    return { event, ActivityCaptureRefreshReason::sampleUpdated, at };
}

// A chosen day stays on screen while capture goes on writing; choosing the current day
// again follows the present across 03:00.
TEST(ShellNavigationTest, AChosenPastDayStaysWhileCaptureWritesAndTodayFollowsThePresent)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.resize(1280, 760);
    shell.show();
    f.store->setSelectedSection(ShellSection::zedeRivi);
    SegmentedDateNavigator* navigator = shell.toolbar()->navigator();

    QTest::mouseClick(navigator->yesterdayButton(), Qt::LeftButton);
    ASSERT_EQ(f.store->timeline().todayFlow().date, f.local(2025, 3, 4));
    const QDateTime start = f.now;
    for (int second = 5; second <= 65; second += 5) {
        f.now = start.addSecs(second);
        f.store->timeline().handleActivityCaptureUpdate(editorUpdate(*f.store, start, f.now));
    }
    f.store->timeline().handleActivityCaptureUpdate(
        { editorUpdate(*f.store, start, f.now).event, ActivityCaptureRefreshReason::activityEnded, f.now });
    EXPECT_EQ(f.store->timeline().todayFlow().date, f.local(2025, 3, 4));
    EXPECT_EQ(navigator->yesterdayButton()->look().fill, AppColor::controlSelected());

    QTest::mouseClick(shell.toolbar()->navigator()->todayButton(), Qt::LeftButton);
    ASSERT_EQ(f.store->timeline().todayFlow().date, f.local(2025, 3, 5));
    // Past 03:00 the next update moves the time flow on to the new day.
    f.now = f.local(2025, 3, 6, 3, 1);
    f.store->timeline().handleActivityCaptureUpdate(editorUpdate(*f.store, f.local(2025, 3, 6, 3, 0), f.now));
    EXPECT_EQ(f.store->timeline().todayFlow().date, f.local(2025, 3, 6));
}

// A section chosen in the rail is loaded once. The week plan's feedback entry carries the
// moment it was loaded, and the clock moves at every reading, so each load shows.
TEST(ShellNavigationTest, ChoosingASectionInTheRailLoadsItOnce)
{
    ShellStoreFixture f;
    f.clockStepMs = 1;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.show();
    for (const ShellSection section :
        { ShellSection::project, ShellSection::dayPlan, ShellSection::weekPlan }) {
        SCOPED_TRACE(ShellSections::title(section).toStdString());
        f.store->setSelectedSection(ShellSection::zedeRivi);
        QSignalSpy loads(&f.store->weekPlan(), &WeekPlanStore::weeklyFeedbackChanged);
        Q_EMIT shell.sidebar()->sectionClicked(section);
        EXPECT_EQ(f.store->selectedSection(), section);
        EXPECT_EQ(loads.size(), 1);
    }
    // A section set by the store itself is still loaded by the shell.
    QSignalSpy loads(&f.store->weekPlan(), &WeekPlanStore::weeklyFeedbackChanged);
    f.store->setSelectedSection(ShellSection::project);
    EXPECT_EQ(loads.size(), 1);
    // The top panel's day plan goes through the store's own selection: loaded there, once.
    f.store->setSelectedSection(ShellSection::zedeRivi);
    QSignalSpy panelLoads(&f.store->weekPlan(), &WeekPlanStore::weeklyFeedbackChanged);
    f.store->selectShellSection(ShellSection::dayPlan, f.store->now(), f.store->calendar());
    EXPECT_EQ(f.store->selectedSection(), ShellSection::dayPlan);
    EXPECT_EQ(panelLoads.size(), 1);
}

// The week's two sections share one page, which shows the mode the section sets.
TEST(ShellNavigationTest, TheWeekSectionsShareOnePageInTheirOwnMode)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.show();
    QWidget* page = nullptr;
    for (const ShellSection section :
        { ShellSection::weekPlan, ShellSection::weeklyFeedback, ShellSection::weekPlan }) {
        Q_EMIT shell.sidebar()->sectionClicked(section);
        auto* week = qobject_cast<WeekPlanView*>(shell.currentPage());
        ASSERT_NE(week, nullptr);
        if (page) {
            EXPECT_EQ(week, page);
        }
        page = week;
        EXPECT_EQ(week->isShowingFeedback(), section == ShellSection::weeklyFeedback);
    }
}

} // namespace
