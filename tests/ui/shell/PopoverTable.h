#pragma once

// The program's popovers, each with the control that opens it, for the tests of what they share:
// through the application object, its window and shell and a store over a real database file.
#include "ControlName.h"
#include "ShellProgram.h"
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "app/focus/FocusStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/projects/ProjectsStore.h"
#include "app/timeline/TimelineStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/direction/DirectionEditDrawer.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/projects/ProjectDetailModal.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/shell/SidebarView.h"
#include "ui/style/AppColor.h"
#include "ui/weekplan/WeekPlanView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace PopoverTable {

struct App {
    ShellStoreFixture f;
    std::unique_ptr<ShellProgram> program;
    PallamoApp* app = nullptr;

    App()
    {
        program = std::make_unique<ShellProgram>(f);
        app = program->app.get();
        window()->resize(1280, 800);
        window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    MainWindow* window() const { return app->mainWindow(); }
    AppShellView* shell() const { return window()->shell(); }
};

inline void show(App& a, ShellSection section)
{
    Q_EMIT a.shell()->sidebar()->sectionClicked(section);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* page = a.shell()->currentPage();
        return a.shell()->pageSection() == section && page && page->isVisible();
    }));
    settleShell();
}

// The shown control of the window that `matches`, once there is one.
inline QWidget* awaitControl(App& a, const std::function<bool(QWidget*)>& matches)
{
    QWidget* found = nullptr;
    const auto look = [&] {
        for (QWidget* w : a.window()->findChildren<QWidget*>()) {
            if (w->isVisible() && matches(w)) {
                found = w;
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(look)) << "no such control";
    return found;
}

inline QWidget* named(App& a, const QString& name)
{
    return awaitControl(a, [&](QWidget* w) { return KeyboardKeeper::isSensibleHolder(w) && w->accessibleName() == name; });
}

inline QWidget* withObjectName(App& a, const QString& name)
{
    return awaitControl(a, [&](QWidget* w) { return w->objectName() == name; });
}

// A press or release as the display delivers it, to the window under the pointer: with a popup
// open, Qt hands it to the popup, which closes and replays the press unless told not to.
inline void pointer(QWidget* control, bool press)
{
    QWindow* window = control->window()->windowHandle();
    const QPoint at = control->mapTo(control->window(), control->rect().center());
    if (press)
        QTest::mousePress(window, Qt::LeftButton, {}, at);
    else
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
}

struct Popover {
    const char* name;
    // Shows the page and readies what the control needs.
    std::function<void(App&)> prepare;
    // The control that opens the popover.
    std::function<QWidget*(App&)> control;
    // Whether the popover holds controls, which take the keyboard on opening (a menu's entry is
    // active on opening).
    bool takesKeyboard = true;
    // The control the keyboard lands on (else any control of the popover).
    std::function<bool(QWidget* control, QWidget* focus)> chosen = {};
    // For a menu: the entry active on opening (else any).
    std::function<bool(const QAction* entry)> chosenEntry = {};
};

inline void addWriting(App& a)
{
    EXPECT_TRUE(a.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus));
}

inline void openProjectDetail(App& a)
{
    addWriting(a);
    show(a, ShellSection::project);
    QWidget* row = awaitControl(a, [](QWidget* w) {
        return KeyboardKeeper::isSensibleHolder(w) && w->accessibleName().startsWith(QStringLiteral("写作，"));
    });
    if (!row)
        return;
    row->setFocus(Qt::TabFocusReason);
    QTest::keyClick(row, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* sheet = a.window()->findChild<ProjectDetailModal*>();
        return sheet && sheet->isVisible();
    }));
}

// The day plan's drawer on `source`, and the editor its button `add` opens.
inline void openDrawerEditor(App& a, DayPlanContextSource source, const QString& add)
{
    addWriting(a);
    show(a, ShellSection::dayPlan);
    a.f.store->dayPlan().setPlanningContextSource(source);
    QWidget* button = named(a, add);
    if (!button)
        return;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, Qt::Key_Space);
    settleShell();
}

inline const std::vector<Popover>& popovers()
{
    static const std::vector<Popover> table = {
        { "the project detail's colour", openProjectDetail,
            [](App& a) { return withObjectName(a, QStringLiteral("project-color-select")); }, true,
            // The chosen colour's swatch.
            [](QWidget* control, QWidget* focus) {
                return focus->accessibleDescription() == control->accessibleDescription();
            } },
        { "the project's status chip",
            [](App& a) {
                addWriting(a);
                show(a, ShellSection::project);
            },
            [](App& a) { return named(a, QStringLiteral("写作状态")); }, true,
            [](QWidget*, QWidget* focus) {
                return focus->objectName() == QStringLiteral("project-status-entry-ongoing");
            } },
        { "the day plan todo editor's project chip",
            [](App& a) {
                show(a, ShellSection::dayPlan);
                QWidget* create = named(a, QStringLiteral("新建任务"));
                if (!create)
                    return;
                create->setFocus(Qt::TabFocusReason);
                QTest::keyClick(create, Qt::Key_Space);
            },
            [](App& a) { return withObjectName(a, QStringLiteral("composerProjectChip")); }, true,
            // It marks no project: the first row.
            [](QWidget*, QWidget* focus) { return focus->objectName() == QStringLiteral("未分配"); } },
        { "the time flow's date picker", [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) {
                return awaitControl(a, [](QWidget* w) {
                    return w->accessibleName() == QStringLiteral("选择日期")
                        && qobject_cast<SegmentedDateNavigator*>(w->parentWidget());
                });
            },
            true,
            // The shown day.
            [](QWidget*, QWidget* focus) {
                auto* day = qobject_cast<QAbstractButton*>(focus);
                return day && day->isChecked();
            } },
        { "the insights calendar", [](App& a) { show(a, ShellSection::insights); },
            [](App& a) { return withObjectName(a, QStringLiteral("insightDate")); } },
        { "the records calendar", [](App& a) { show(a, ShellSection::records); },
            [](App& a) {
                return awaitControl(a, [&](QWidget* w) {
                    return w->accessibleName() == QStringLiteral("选择日期") && a.shell()->currentPage()->isAncestorOf(w);
                });
            } },
        { "the habit editor's project",
            [](App& a) { openDrawerEditor(a, DayPlanContextSource::habits, QStringLiteral("新建习惯")); },
            [](App& a) { return withObjectName(a, QStringLiteral("themeProjectPicker")); } },
        { "the todo editor's bucket",
            [](App& a) { openDrawerEditor(a, DayPlanContextSource::backlog, QStringLiteral("添加候选")); },
            [](App& a) { return withObjectName(a, QStringLiteral("backlogBucketButton")); } },
        { "the inspector's label picker",
            [](App& a) {
                show(a, ShellSection::zedeRivi);
                const TimeBlock block
                    = a.f.addBlock(a.f.now.addSecs(-3600), a.f.now.addSecs(-1800), TimeBlockState::needsConfirmation);
                a.f.store->timeline().selectBlock(block.id);
                settleShell();
            },
            [](App& a) -> QWidget* {
                LabelPickerButton* picker = nullptr;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    picker = a.window()->findChild<LabelPickerButton*>();
                    return picker && picker->isVisible();
                })) << "no label picker";
                return picker ? static_cast<QWidget*>(picker->face()) : nullptr;
            } },
        { "the sidebar's account status", [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) { return named(a, QStringLiteral("Pallamo 账户状态")); }, false },
        { "the week goal composer's project",
            [](App& a) {
                addWriting(a);
                a.f.store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
                show(a, ShellSection::weekPlan);
                auto* view = a.window()->findChild<WeekPlanView*>();
                ASSERT_NE(view, nullptr);
                view->openGoalComposer();
            },
            [](App& a) { return withObjectName(a, QStringLiteral("weekGoalProject")); } },
        { "the focus duration menu", [](App& a) { show(a, ShellSection::focus); },
            [](App& a) { return withObjectName(a, QStringLiteral("focus-duration-menu")); }, true, {},
            // The chosen length, marked by its check.
            [](const QAction* entry) { return entry->text() == QStringLiteral("45 分钟"); } },
        { "the direction drawer's unit menu",
            [](App& a) {
                ASSERT_TRUE(a.f.store->projects().addDirection(
                    QStringLiteral("读书会"), ThemeColorToken::research, DirectionKind::invest));
                show(a, ShellSection::direction);
                QWidget* row = awaitControl(a, [](QWidget* w) { return w->accessibleName().startsWith(QStringLiteral("读书会，")); });
                if (!row)
                    return;
                row->setFocus(Qt::TabFocusReason);
                QTest::keyClick(row, Qt::Key_Space);
                // The drawer slides in: its controls stand where they will be pressed once it is open.
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    auto* drawer = a.window()->findChild<DirectionEditDrawer*>();
                    return drawer && drawer->parentWidget()->width() == DirectionEditDrawer::drawerWidth;
                }));
            },
            [](App& a) { return withObjectName(a, QStringLiteral("direction-unit")); } },
        { "a week goal's menu",
            [](App& a) {
                const QUuid writing = *a.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus);
                a.f.store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
                show(a, ShellSection::weekPlan);
                EXPECT_TRUE(a.f.store->weekPlan().createWeekPlanGoal(
                    QStringLiteral("写完第一章"), writing, std::nullopt, std::nullopt, a.f.now));
            },
            [](App& a) { return named(a, QStringLiteral("目标菜单")); } },
        { "the companion's 更多 menu",
            [](App& a) {
                show(a, ShellSection::zedeRivi);
                for (const char* name : { "打开 Ivra", "对话历史" }) {
                    QWidget* button = named(a, QString::fromUtf8(name));
                    ASSERT_NE(button, nullptr) << name;
                    button->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(button, Qt::Key_Space);
                }
            },
            [](App& a) { return named(a, QStringLiteral("更多")); } },
    };
    return table;
}

} // namespace PopoverTable
