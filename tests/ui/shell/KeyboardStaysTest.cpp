// After an action the keyboard stays in the panel it was done in, through the application
// object, its window and shell and a store over a real database file: each row does one
// action from the keyboard and checks that the control holding the keyboard afterwards is a
// named, shown control of the panel acted in.
#include "ShellProgram.h"
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "../FocusRingPixels.h"
#include "app/account/AccountSessionController.h"
#include "ui/controls/FocusRing.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/onboarding/FirstShellGuide.h"
#include "app/focus/FocusStore.h"
#include "app/ivra/IvraRuntime.h"
#include "app/projects/ProjectsStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/onboarding/FirstShellGuideOverlay.h"
#include "ui/onboarding/OnboardingButton.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/projects/ProjectControls.h"
#include "ui/projects/ProjectDetailModal.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/BottomStatusBarView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/SidebarView.h"
#include "ui/today/PendingReviewInbox.h"
#include "ui/weekplan/WeekPlanGoalCard.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct App {
    ShellStoreFixture f;
    std::unique_ptr<ShellProgram> program;
    PallamoApp* app = nullptr;

    // `before` readies the store's preferences before the program starts.
    explicit App(const std::function<void(ShellStoreFixture&)>& before = {})
    {
        if (before)
            before(f);
        program = std::make_unique<ShellProgram>(f);
        app = program->app.get();
        MainWindow* w = window();
        w->resize(1280, 800);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    MainWindow* window() const { return app->mainWindow(); }
    AppShellView* shell() const { return window()->shell(); }
};

QString describe(QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = w->accessibleName();
    if (auto* b = qobject_cast<QAbstractButton*>(w); b && name.isEmpty())
        name = b->text();
    return QStringLiteral("%1 '%2' (%3)")
        .arg(QString::fromLatin1(w->metaObject()->className()), name, w->objectName());
}

// The control in the window named `name` (its start), shown and taking the keyboard.
QWidget* control(QWidget* window, const QString& name, const QWidget* within = nullptr)
{
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (!KeyboardKeeper::isSensibleHolder(w) || (within && !within->isAncestorOf(w)))
            continue;
        QString n = w->accessibleName();
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && n.isEmpty())
            n = b->text();
        if (n.startsWith(name))
            return w;
    }
    return nullptr;
}

void dump(QWidget* window)
{
    for (QWidget* w = window->nextInFocusChain(); w != window; w = w->nextInFocusChain()) {
        if (KeyboardKeeper::isSensibleHolder(w))
            std::printf(
                "  [%s] %s\n", qPrintable(describe(KeyboardKeeper::panelOf(w))), qPrintable(describe(w)));
    }
}

struct Row {
    const char* action;
    // Shows the page and readies what the action needs.
    std::function<void(App&)> prepare;
    // The action from the keyboard; returns the panel it was done in (or the page it opened).
    std::function<QWidget*(App&)> act;
    // Where the keyboard lands where one control is plainly the one (a part of its name).
    const char* lands = nullptr;
};

void show(App& a, ShellSection section)
{
    QPointer<QWidget> before = a.shell()->currentPage();
    Q_EMIT a.shell()->sidebar()->sectionClicked(section);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* page = a.shell()->currentPage();
        return a.shell()->pageSection() == section && page && page->isVisible();
    }));
    // Until the page's posted work and loads are done.
    settleShell();
}

// Gives the keyboard to the control named `name` as Tab would, and presses `key` there.
QWidget* press(App& a, const QString& name, int key = Qt::Key_Space, const QWidget* within = nullptr)
{
    QWidget* target = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (target = control(a.window(), name, within)) != nullptr; }))
        << "no control " << name.toStdString();
    if (!target) {
        dump(a.window());
        return nullptr;
    }
    target->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }));
    QWidget* panel = KeyboardKeeper::panelOf(target);
    QTest::keyClick(target, Qt::Key(key));
    return panel;
}

// A key at a time, as an input method hands over characters without key codes.
void type(QWidget* field, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
}

void typeAndReturn(const QString& text)
{
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    type(field, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

QWidget* pageOf(App& a) { return a.shell()->currentPage(); }

// Waits until a text field (a composer's title) has the keyboard.
void awaitTextField()
{
    EXPECT_TRUE(QTest::qWaitFor([] {
        QWidget* w = QApplication::focusWidget();
        return w && w->isVisible() && qobject_cast<QAbstractButton*>(w) == nullptr;
    })) << "no text field took the keyboard";
}

// Waits until `count` controls named `name` are shown.
void awaitControls(App& a, const QString& name, int count)
{
    const auto shown = [&] {
        int n = 0;
        for (QWidget* w = a.window()->nextInFocusChain(); w != a.window(); w = w->nextInFocusChain())
            n += KeyboardKeeper::isSensibleHolder(w) && w->accessibleName() == name;
        return n;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == count; })) << name.toStdString() << ": " << shown();
}

QUuid writingProject(App& a)
{
    for (const auto& d : a.f.store->projects().direction().directions) {
        if (d.name == QStringLiteral("写作"))
            return d.id;
    }
    return {};
}

// The week plan with project 写作 and its goal.
void weekWithGoal(App& a)
{
    const QUuid writing = *a.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus);
    a.f.store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
    show(a, ShellSection::weekPlan);
    ASSERT_TRUE(a.f.store->weekPlan().createWeekPlanGoal(
        QStringLiteral("写完第一章"), writing, std::nullopt, std::nullopt, a.f.now));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("添加 Todo")) != nullptr; }));
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        { "a new core task from the day plan", [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("新建核心任务"));
                awaitTextField();
                typeAndReturn(QStringLiteral("写周报"));
                return panel;
            } },
        { "Escape on the day plan's todo editor", [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("新建任务"));
                awaitTextField();
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                return panel;
            },
            "新建任务" },
        { "Escape on the editor of a day plan todo",
            [](App& a) {
                a.f.store->dayPlan().createDayPlanTodo(QStringLiteral("写周报"), std::nullopt,
                    DayPlanDestination::task, std::nullopt, a.f.now, a.f.calendar);
                show(a, ShellSection::dayPlan);
            },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("编辑 写周报"));
                EXPECT_TRUE(QTest::qWaitFor(
                    [] { return qobject_cast<QAbstractButton*>(QApplication::focusWidget()) == nullptr; }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                return panel;
            },
            "编辑 写周报" },
        { "removing a row from the day plan",
            [](App& a) {
                for (const char* title : { "写周报", "读论文" })
                    a.f.store->dayPlan().createDayPlanTodo(QString::fromUtf8(title), std::nullopt,
                        DayPlanDestination::task, std::nullopt, a.f.now, a.f.calendar);
                show(a, ShellSection::dayPlan);
            },
            [](App& a) { return press(a, QStringLiteral("从这一天移除 写周报")); }, "读论文" },
        { "adding a week todo on a goal card", [](App& a) { weekWithGoal(a); },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("添加 Todo"));
                EXPECT_TRUE(QTest::qWaitFor([] {
                    QWidget* w = QApplication::focusWidget();
                    return w && w->accessibleName() == QStringLiteral("本周行动");
                }));
                typeAndReturn(QStringLiteral("列提纲"));
                return panel;
            } },
        { "removing a week todo lands on its goal's 添加 Todo, not on another todo's 移除",
            [](App& a) {
                weekWithGoal(a);
                a.f.store->weekPlan().createWeekPlanTodo(
                    QStringLiteral("列提纲"), writingProject(a), a.f.now);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("初稿"), writingProject(a), a.f.now);
                awaitControls(a, QStringLiteral("移除 Todo"), 2);
            },
            [](App& a) { return press(a, QStringLiteral("移除 Todo")); }, "添加 Todo" },
        { "starting a focus from the focus page", [](App& a) { show(a, ShellSection::focus); },
            [](App& a) { return press(a, QStringLiteral("开始专注 ·")); } },
        { "ending a focus from the focus page",
            [](App& a) {
                a.f.store->focus().startFocus(
                    a.f.now, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
                show(a, ShellSection::focus);
            },
            [](App& a) { return press(a, QStringLiteral("结束"), Qt::Key_Space, pageOf(a)); } },
        { "opening 收好今天 from the drawer", [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) {
                press(a, QStringLiteral("收好今天"));
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
                return pageOf(a);
            } },
        { "tomorrow's core task in the close",
            [](App& a) {
                show(a, ShellSection::zedeRivi);
                press(a, QStringLiteral("收好今天"));
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
            },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("新建明天的核心任务"));
                awaitTextField();
                typeAndReturn(QStringLiteral("写周报"));
                return panel;
            } },
        { "saving the close",
            [](App& a) {
                show(a, ShellSection::zedeRivi);
                press(a, QStringLiteral("收好今天"));
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
            },
            [](App& a) {
                press(a, QStringLiteral("收好这一天"));
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return a.f.store->dailyClose().dailyHandoffRoute() == DailyHandoffRoute::savedReceipt;
                })) << "the close was not saved";
                return pageOf(a);
            } },
        { "settings from the sidebar", [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) -> QWidget* {
                press(a, QStringLiteral("设置"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
                return a.shell()->settingsView();
            } },
        { "settings by Ctrl+,", [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) -> QWidget* {
                // The window's action that holds the shortcut.
                QAction* command = nullptr;
                for (QAction* action : a.window()->findChildren<QAction*>()) {
                    if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Comma))
                        command = action;
                }
                EXPECT_NE(command, nullptr);
                if (command)
                    command->trigger();
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
                return a.shell()->settingsView();
            } },
        { "settings from the tray's command", [](App& a) { show(a, ShellSection::focus); },
            [](App& a) -> QWidget* {
                a.app->openSettings();
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
                return a.shell()->settingsView();
            } },
        { "accepting a pending block in the inspector",
            [](App& a) {
                const TimeBlock first = a.f.addBlock(a.f.local(2025, 3, 5, 8, 0),
                    a.f.local(2025, 3, 5, 8, 50), TimeBlockState::needsConfirmation);
                a.f.addBlock(a.f.local(2025, 3, 5, 9, 0), a.f.local(2025, 3, 5, 9, 50),
                    TimeBlockState::needsConfirmation);
                show(a, ShellSection::zedeRivi);
                a.f.store->timeline().selectBlock(first.id);
            },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("接受"));
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    return a.f.store->timeline().todayFlow().summary.pendingCount == 1;
                })) << "接受 accepted nothing";
                return panel;
            } },
        { "a click into another panel's field while the holder hides as it lets go",
            [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) -> QWidget* {
                // A field of the sidebar that hides when it loses the keyboard.
                class HidesAsItLetsGo final : public QLineEdit {
                public:
                    using QLineEdit::QLineEdit;

                protected:
                    void focusOutEvent(QFocusEvent* event) override
                    {
                        QLineEdit::focusOutEvent(event);
                        hide();
                    }
                };
                auto* field = new HidesAsItLetsGo(a.shell()->sidebar());
                field->setAccessibleName(QStringLiteral("侧栏里的字段"));
                field->setGeometry(8, 8, 120, 24);
                field->show();
                field->setFocus(Qt::TabFocusReason);
                EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
                QWidget* target = control(a.window(), QStringLiteral("早上清空思绪"), pageOf(a));
                EXPECT_NE(target, nullptr);
                if (!target)
                    return nullptr;
                auto* area = qobject_cast<QAbstractScrollArea*>(target);
                QWidget* clicked = area ? area->viewport() : target;
                QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(6, 6));
                EXPECT_TRUE(field->isHidden()) << "the field did not hide as it let go";
                return pageOf(a);
            },
            "早上清空思绪" },
        { "the Ivra panel from its tab", [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) -> QWidget* {
                return press(a, QStringLiteral("打开 Ivra"));
            } },
    };
    return table;
}

QString nameOf(const QWidget* w)
{
    if (!w)
        return {};
    QString name = w->accessibleName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && name.isEmpty())
        name = b->text();
    return name;
}

TEST(KeyboardStaysTest, AfterEachActionTheKeyboardIsOnANamedControlOfItsPanel)
{
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.action);
        App a;
        ASSERT_NO_FATAL_FAILURE(row.prepare(a));
        QWidget* panel = row.act(a);
        ASSERT_NE(panel, nullptr);
        QPointer<QWidget> expected(panel);
        const auto holds = [&] {
            QWidget* w = QApplication::focusWidget();
            return expected && KeyboardKeeper::isSensibleHolder(w) && expected->isAncestorOf(w)
                && (!row.lands || nameOf(w).contains(QString::fromUtf8(row.lands)));
        };
        // Settled: still there a moment later.
        const bool settled = QTest::qWaitFor(holds, 3000) && (QTest::qWait(100), holds());
        EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString()
                             << ", not in " << describe(expected).toStdString();
        if (!settled)
            dump(a.window());
    }
}

// Whether the keyboard rests on the control named `name` inside `area`, still there a moment later.
bool settlesOn(const QString& name, const QPointer<QWidget>& area)
{
    const auto holds = [&] {
        QWidget* w = QApplication::focusWidget();
        return area && KeyboardKeeper::isSensibleHolder(w) && area->isAncestorOf(w)
            && (name.isEmpty() || nameOf(w) == name);
    };
    return QTest::qWaitFor(holds, 5000) && (QTest::qWait(100), holds());
}

// Waits until the control named `name` holds the keyboard; returns it.
QWidget* awaitHolder(const QString& name)
{
    QWidget* w = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] { return nameOf(w = QApplication::focusWidget()) == name; }, 5000))
        << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString() << ", not on "
        << name.toStdString();
    return w;
}

void startFocus(App& a)
{
    a.f.store->focus().startFocus(a.f.now, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
}

QUuid addDayPlanTodo(App& a, const char* title)
{
    return *a.f.store->dayPlan().createDayPlanTodo(QString::fromUtf8(title), std::nullopt, DayPlanDestination::task,
        std::nullopt, a.f.now, a.f.calendar);
}

void triggerSettingsShortcut(App& a)
{
    for (QAction* action : a.window()->findChildren<QAction*>()) {
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Comma)) {
            action->trigger();
            return;
        }
    }
    ADD_FAILURE() << "no action holds Ctrl+,";
}

struct Road {
    const char* action;
    std::function<void(App&)> prepare;
    // The action from the keyboard (or the mouse, where the row says so).
    std::function<void(App&)> act;
    // The one control the keyboard belongs on afterwards (none: any named one), and the area
    // it lies in.
    const char* lands;
    std::function<QWidget*(App&)> within;
    // What the action must have done besides.
    std::function<void(App&)> check = {};
};

QWidget* statusBarOf(App& a) { return a.shell()->statusBar(); }

const std::vector<Road>& roads()
{
    static const std::vector<Road> table = {
        { "Space on 暂停 turns it into 继续, which keeps the keyboard and resumes",
            [](App& a) {
                startFocus(a);
                show(a, ShellSection::focus);
            },
            [](App& a) { press(a, QStringLiteral("暂停"), Qt::Key_Space, pageOf(a)); }, "继续", pageOf,
            [](App& a) {
                EXPECT_EQ(a.f.store->focus().focus().phase(), FocusPhase::paused);
                // Space again resumes: the same session goes on.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
                EXPECT_TRUE(QTest::qWaitFor(
                    [&] { return a.f.store->focus().focus().phase() == FocusPhase::active; }, 5000))
                    << "pause then resume by keyboard did not resume the session";
                EXPECT_TRUE(a.f.store->focus().focus().activeSession.has_value());
            } },
        { "Return on 暂停 turns it into 继续, which keeps the keyboard",
            [](App& a) {
                startFocus(a);
                show(a, ShellSection::focus);
            },
            [](App& a) { press(a, QStringLiteral("暂停"), Qt::Key_Return, pageOf(a)); }, "继续", pageOf,
            [](App& a) { EXPECT_EQ(a.f.store->focus().focus().phase(), FocusPhase::paused); } },
        { "Space on 继续 turns it into 暂停",
            [](App& a) {
                startFocus(a);
                a.f.store->focus().pauseFocus(a.f.now);
                show(a, ShellSection::focus);
            },
            [](App& a) { press(a, QStringLiteral("继续"), Qt::Key_Space, pageOf(a)); }, "暂停", pageOf,
            [](App& a) { EXPECT_EQ(a.f.store->focus().focus().phase(), FocusPhase::active); } },
        { "开始专注 · Focus lands on 暂停", [](App& a) { show(a, ShellSection::focus); },
            [](App& a) { press(a, QStringLiteral("开始专注 ·"), Qt::Key_Space, pageOf(a)); }, "暂停", pageOf,
            [](App& a) { EXPECT_EQ(a.f.store->focus().focus().phase(), FocusPhase::active); } },
        { "the status bar's 结束专注 lands on its 开始专注",
            [](App& a) {
                startFocus(a);
                show(a, ShellSection::focus);
            },
            [](App& a) { press(a, QStringLiteral("结束专注"), Qt::Key_Space, statusBarOf(a)); }, "开始专注",
            statusBarOf, [](App& a) { EXPECT_FALSE(a.f.store->focus().focus().activeSession.has_value()); } },
        { "the day reminder's Return on its buttons lands on 编辑每日提醒",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
            },
            [](App& a) {
                press(a, QStringLiteral("编辑每日提醒"));
                QWidget* editor = awaitHolder(QStringLiteral("每日提醒内容"));
                ASSERT_NE(editor, nullptr);
                type(editor, QStringLiteral("早睡"));
                // Return in the text is a new line; on the panel's buttons it is 完成.
                QTest::keyClick(editor, Qt::Key_Tab);
                ASSERT_TRUE(QTest::qWaitFor(
                    [] { return qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr; }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            },
            "编辑每日提醒", pageOf },
        { "Escape on settings opened by Ctrl+, goes back to 编辑每日提醒", [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) {
                QWidget* opener = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (opener = control(a.window(), QStringLiteral("编辑每日提醒"))) != nullptr; }));
                opener->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == opener; }));
                triggerSettingsShortcut(a);
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    QWidget* w = QApplication::focusWidget();
                    return a.shell()->settingsView() && KeyboardKeeper::isSensibleHolder(w)
                        && a.shell()->settingsView()->isAncestorOf(w);
                }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            },
            "编辑每日提醒", pageOf, [](App& a) { EXPECT_FALSE(a.shell()->isShowingSettings()); } },
        { "Escape on settings opened from the sidebar goes back to 设置", [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) {
                press(a, QStringLiteral("设置"));
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    QWidget* w = QApplication::focusWidget();
                    return a.shell()->settingsView() && KeyboardKeeper::isSensibleHolder(w)
                        && a.shell()->settingsView()->isAncestorOf(w);
                }));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            },
            "设置", [](App& a) -> QWidget* { return a.shell()->sidebar(); } },
        { "a card dragged to the core slot by the mouse",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
            },
            [](App& a) {
                auto* page = a.window()->findChild<DayPlanView*>();
                ASSERT_NE(page, nullptr);
                QWidget* edit = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (edit = control(a.window(), QStringLiteral("编辑 读论文"))) != nullptr; }));
                QWidget* card = edit->parentWidget();
                const QUuid id = a.f.store->dayPlan().dayPlanSelection().taskTodoIDs.back();
                // As a drag starts: the press on the card, then the page's drag and drop.
                QTest::mousePress(card, Qt::LeftButton, {}, QPoint(4, card->height() / 2));
                std::unique_ptr<QMimeData> payload(page->beginDrag(id));
                page->setDragTarget(DayPlanDragTarget { DayPlanDragTarget::Kind::core, 0 });
                page->performDrop();
                QTest::mouseRelease(card, Qt::LeftButton, {}, QPoint(4, card->height() / 2));
            },
            nullptr, pageOf,
            [](App& a) {
                ASSERT_TRUE(a.f.store->dayPlan().dayPlanSelection().coreTodoID.has_value()) << "the drop made no core task";
            } },
    };
    return table;
}

// The roads where one control is plainly where the keyboard belongs after the action.
TEST(KeyboardStaysTest, EachRoadLeavesTheKeyboardOnItsControl)
{
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.action);
        App a;
        ASSERT_NO_FATAL_FAILURE(road.prepare(a));
        QPointer<QWidget> area(road.within(a));
        ASSERT_NO_FATAL_FAILURE(road.act(a));
        const bool settled = settlesOn(QString::fromUtf8(road.lands), area);
        EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString();
        if (!settled)
            dump(a.window());
        if (road.check)
            road.check(a);
    }
}

// Clicks the control named `name` (its start) inside `within` with the mouse.
void click(App& a, const QString& name, const QWidget* within = nullptr)
{
    QWidget* target = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (target = control(a.window(), name, within)) != nullptr; }))
        << "no control " << name.toStdString();
    // Until the layout has put it where the pointer goes: the click lands by position.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* window = target->window();
        QWidget* under = window->childAt(target->mapTo(window, target->rect().center()));
        return under && (under == target || target->isAncestorOf(under));
    })) << name.toStdString() << " lies under another widget";
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
}

ProjectDetailModal* projectDetail(App& a)
{
    ProjectDetailModal* sheet = a.window()->findChild<ProjectDetailModal*>();
    return sheet && sheet->isVisible() ? sheet : nullptr;
}

IvraGlobalOverlay* ivraOf(App& a) { return a.shell()->ivraOverlay(); }

// The companion's compact card, open over the time flow.
void openIvra(App& a)
{
    show(a, ShellSection::zedeRivi);
    if (!control(a.window(), QStringLiteral("对话历史"), ivraOf(a)))
        press(a, QStringLiteral("打开 Ivra"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("对话历史"), ivraOf(a)) != nullptr; }))
        << "the companion did not open";
}

// Opens the todo editor by a click on `opener`, adds "二" to the title and saves by the mouse.
void saveInEditorByMouse(App& a, const QString& opener)
{
    click(a, opener);
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QAbstractButton*>(QApplication::focusWidget()) == nullptr; }));
    type(QApplication::focusWidget(), QStringLiteral("二"));
    QAbstractButton* save = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* b : pageOf(a)->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->toolTip() == QStringLiteral("保存"))
                save = b;
        return save != nullptr;
    }));
    QTest::mouseClick(save, Qt::LeftButton);
}

// The state of todo `title` in the database file.
std::optional<ActionTodoState> storedState(App& a, const QString& title)
{
    SQLiteZedeRiviRepository file(a.f.folder.filePath(QStringLiteral("pallamo.sqlite")));
    for (const auto& todo : file.loadActionTodos())
        if (todo.title == title)
            return todo.state;
    return std::nullopt;
}

// Waits until todo `title` has `state` in the file.
void awaitStored(App& a, const QString& title, ActionTodoState state)
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedState(a, title) == state; }, 5000))
        << title.toStdString() << " is not " << int(state) << " in the file";
}

// Presses `key` on whatever holds the keyboard.
void pressHolder(int key)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, Qt::Key(key));
}

void dayWith(App& a, std::initializer_list<const char*> titles, std::initializer_list<const char*> done = {})
{
    for (const char* title : titles) {
        const QUuid id = addDayPlanTodo(a, title);
        for (const char* d : done)
            if (QString::fromUtf8(d) == QString::fromUtf8(title))
                a.f.store->dayPlan().setActionTodoState(id, ActionTodoState::completed, a.f.now, a.f.calendar);
    }
    show(a, ShellSection::dayPlan);
}

// After an action by mouse or keyboard the keyboard is on a control of what was acted on: not
// on another item's control, never on one that removes or ends something.
// The time flow's drawer on its tab `tab`.
void drawerTab(App& a, const QString& tab)
{
    show(a, ShellSection::zedeRivi);
    press(a, tab);
}

// The close's page.
void openClose(App& a)
{
    show(a, ShellSection::zedeRivi);
    press(a, QStringLiteral("收好今天"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
}

// Chooses `entry` of the menu of the button named `opener`, which holds the keyboard, as
// Return on the menu's entry does.
void chooseFromMenu(App& a, const QString& opener, const QString& entry)
{
    QWidget* button = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (button = control(a.window(), opener)) != nullptr; })) << opener.toStdString();
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == button; }));
    QAction* action = nullptr;
    for (QAction* candidate : button->findChildren<QAction*>())
        if (candidate->text() == entry)
            action = candidate;
    ASSERT_NE(action, nullptr) << "no entry " << entry.toStdString();
    action->trigger();
}

// The project page with two projects.
void projectsPage(App& a)
{
    ASSERT_TRUE(a.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus));
    ASSERT_TRUE(a.f.store->timeline().addProject(QStringLiteral("阅读"), ThemeColorToken::rest));
    show(a, ShellSection::project);
}

// Chooses 已结束 in the open status popup, by a click or by Space, and waits for the window.
void chooseStatus(App& a, bool byMouse)
{
    QWidget* entry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* w : QApplication::allWidgets())
            if (w->objectName() == QStringLiteral("project-status-entry-ended") && w->isVisible())
                entry = w;
        return entry != nullptr;
    })) << "no status popup";
    QPointer<QWidget> popup(entry->window());
    if (byMouse) {
        QTest::mouseClick(entry, Qt::LeftButton, {}, entry->rect().center());
    } else {
        entry->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == entry; }));
        QTest::keyClick(entry, Qt::Key_Space);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup || !popup->isVisible(); })) << "the popup stayed";
    // Where no window manager gives the window back its keyboard after a popup.
    a.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(a.window()));
}

// Whether project `name` is ended in the database file.
bool projectEnded(App& a, const QString& name)
{
    return QTest::qWaitFor([&] {
        SQLiteZedeRiviRepository file(a.f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        for (const auto& record : file.loadProjectCatalog())
            if (record.name == name)
                return record.status == ProjectLifecycleStatus::ended;
        return false;
    }, 5000);
}

// The time flow's backlog tab with this month's items `titles`.
void backlogWith(App& a, std::initializer_list<const char*> titles)
{
    for (const char* title : titles)
        a.f.store->dayPlan().createBacklogItem(
            QString::fromUtf8(title), std::nullopt, std::nullopt, BacklogBucket::thisMonth, a.f.now);
    drawerTab(a, QStringLiteral("Backlog"));
}

// The backlog's 读书 and 写信, 读书 dropped and the dropped group open.
void droppedReading(App& a)
{
    backlogWith(a, { "读书", "写信" });
    for (const auto& item : a.f.store->dayPlan().backlogItems())
        if (item.title == QStringLiteral("读书"))
            a.f.store->dayPlan().setBacklogItemState(item.id, BacklogItemState::dropped, a.f.now);
    press(a, QStringLiteral("已丢弃 1"));
}

// The close's page with today's 写周报 and 读论文.
void closeWithTwoTodos(App& a)
{
    addDayPlanTodo(a, "写周报");
    addDayPlanTodo(a, "读论文");
    openClose(a);
}

// The companion with two conversations, its history list open.
void ivraWithHistory(App& a)
{
    openIvra(a);
    IvraRuntime& runtime = a.shell()->ivraRuntime();
    runtime.sendMessage(QStringLiteral("第一段对话"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime.isTurnInFlight(); }, 10000));
    runtime.openNewConversation();
    runtime.sendMessage(QStringLiteral("第二段对话"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runtime.isTurnInFlight(); }, 10000));
    click(a, QStringLiteral("对话历史"), ivraOf(a));
    ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("第一段对话"), ivraOf(a)) != nullptr; }))
        << "no history row";
}

// The history list closed on the chosen conversation.
void historyClosed(App& a)
{
    EXPECT_EQ(control(a.window(), QStringLiteral("第二段对话"), ivraOf(a)), nullptr) << "the history stayed open";
    EXPECT_NE(control(a.window(), QStringLiteral("继续问 Ivra"), ivraOf(a)), nullptr) << "no conversation shown";
}

const std::vector<Road>& actedOn()
{
    static const std::vector<Road> table = {
        { "a mouse save in the todo editor lands on the saved todo",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
            },
            [](App& a) { saveInEditorByMouse(a, QStringLiteral("编辑 写周报")); }, "编辑 写周报二", pageOf },
        { "a colour chosen in the project detail's popover lands on its 代表色",
            [](App& a) {
                ASSERT_TRUE(a.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus));
                show(a, ShellSection::project);
                press(a, QStringLiteral("写作，"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return projectDetail(a) != nullptr; }));
            },
            [](App& a) {
                click(a, QStringLiteral("写作代表色"), projectDetail(a));
                ProjectSwatchGrid* grid = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    for (auto* g : QApplication::allWidgets())
                        if (auto* candidate = qobject_cast<ProjectSwatchGrid*>(g); candidate && candidate->isVisible())
                            grid = candidate;
                    return grid != nullptr;
                })) << "no colour popover";
                QAbstractButton* swatch = grid->button(ThemeColorToken::rest);
                ASSERT_NE(swatch, nullptr);
                QPointer<QWidget> popover(grid->window());
                QTest::mouseClick(swatch, Qt::LeftButton, {}, swatch->rect().center());
                ASSERT_TRUE(QTest::qWaitFor([&] { return !popover || !popover->isVisible(); })) << "the popover stayed";
                // Where no window manager gives the window back its keyboard after a popup.
                a.window()->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(a.window()));
            },
            "写作代表色", [](App& a) -> QWidget* { return projectDetail(a); },
            [](App& a) {
                bool rest = false;
                for (const auto& d : a.f.store->projects().direction().directions)
                    rest = rest || (d.name == QStringLiteral("写作") && d.colorToken == ThemeColorToken::rest);
                EXPECT_TRUE(rest) << "the colour was not chosen";
            } },
        { "closing 近日 with the mouse lands on its toggle",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
            },
            [](App& a) {
                click(a, QStringLiteral("展开近日"));
                click(a, QStringLiteral("收起近日"));
            },
            "展开近日", pageOf },
        { "closing 近日 with the mouse after a Tab inside it lands on its toggle",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
            },
            [](App& a) {
                click(a, QStringLiteral("展开近日"));
                QWidget* row = nullptr;
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return (row = control(a.window(), QStringLiteral("编辑 Todo，写周报"))) != nullptr; }));
                row->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == row; }));
                QTest::keyClick(row, Qt::Key_Tab);
                click(a, QStringLiteral("收起近日"));
            },
            "展开近日", pageOf },
        { "a mouse save in 近日's editor lands on the saved todo",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
                click(a, QStringLiteral("展开近日"));
            },
            [](App& a) { ASSERT_NO_FATAL_FAILURE(saveInEditorByMouse(a, QStringLiteral("编辑 Todo，写周报"))); },
            "编辑 Todo，写周报二", pageOf },
        { "closing 近日 with the mouse after a save in its editor lands on its toggle",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                show(a, ShellSection::dayPlan);
                click(a, QStringLiteral("展开近日"));
            },
            [](App& a) {
                ASSERT_NO_FATAL_FAILURE(saveInEditorByMouse(a, QStringLiteral("编辑 Todo，写周报")));
                ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("编辑 Todo，写周报二")) != nullptr; }));
                click(a, QStringLiteral("收起近日"));
            },
            "展开近日", pageOf },
        { "the companion's 对话历史 lands on its 对话历史", [](App& a) { openIvra(a); },
            [](App& a) { click(a, QStringLiteral("对话历史"), ivraOf(a)); }, "对话历史", ivraOf,
            [](App& a) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("新对话"), ivraOf(a)); }))
                    << "the conversation did not expand";
            } },
        { "a click on one of the companion's suggestions stays with the companion", [](App& a) { openIvra(a); },
            [](App& a) {
                QWidget* suggestion = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    for (auto* b : ivraOf(a)->findChildren<QToolButton*>())
                        if (KeyboardKeeper::isSensibleHolder(b) && b->toolTip().isEmpty())
                            suggestion = b;
                    return suggestion != nullptr;
                })) << "no suggestion";
                QTest::mouseClick(suggestion, Qt::LeftButton, {}, suggestion->rect().center());
            },
            "Ivra", ivraOf },
        // Each list's actions on one of its items, by keys and by mouse: the keyboard follows the
        // item to the same control where it moved, or lands on the named neighbour that changes
        // nothing, never on another item's control that completes, reopens, removes or sends.
        { "Return on a day plan card's 完成 follows the todo to its 重新打开; Return again reopens it",
            [](App& a) { dayWith(a, { "写周报", "回复客户邮件" }); },
            [](App& a) { press(a, QStringLiteral("完成 写周报"), Qt::Key_Return); }, "重新打开 写周报", pageOf,
            [](App& a) {
                awaitStored(a, QStringLiteral("写周报"), ActionTodoState::completed);
                EXPECT_EQ(storedState(a, QStringLiteral("回复客户邮件")), ActionTodoState::open);
                pressHolder(Qt::Key_Return);
                awaitStored(a, QStringLiteral("写周报"), ActionTodoState::open);
                EXPECT_EQ(storedState(a, QStringLiteral("回复客户邮件")), ActionTodoState::open);
                EXPECT_TRUE(settlesOn(QStringLiteral("完成 写周报"), pageOf(a)))
                    << describe(QApplication::focusWidget()).toStdString();
            } },
        { "a click on a day plan card's 完成 lands on its 重新打开",
            [](App& a) { dayWith(a, { "写周报", "回复客户邮件" }); },
            [](App& a) { click(a, QStringLiteral("完成 写周报")); }, "重新打开 写周报", pageOf,
            [](App& a) { awaitStored(a, QStringLiteral("写周报"), ActionTodoState::completed); } },
        { "removing a todo before a completed one lands on the completed one's 编辑, not its 重新打开",
            [](App& a) { dayWith(a, { "回复客户邮件", "写周报" }, { "写周报" }); },
            [](App& a) { press(a, QStringLiteral("从这一天移除 回复客户邮件"), Qt::Key_Return); }, "编辑 写周报", pageOf,
            [](App& a) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.f.store->dayPlan().dayPlanSelection().taskTodoIDs.size() == 1; }));
                EXPECT_EQ(storedState(a, QStringLiteral("写周报")), ActionTodoState::completed);
            } },
        { "a second week todo added with Return lands on 添加 Todo",
            [](App& a) {
                weekWithGoal(a);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writingProject(a), a.f.now);
                awaitControls(a, QStringLiteral("完成 列提纲"), 1);
            },
            [](App& a) {
                press(a, QStringLiteral("添加 Todo"));
                QWidget* field = awaitHolder(QStringLiteral("本周行动"));
                ASSERT_NE(field, nullptr);
                typeAndReturn(QStringLiteral("初稿"));
            },
            "添加 Todo", pageOf,
            [](App& a) {
                awaitStored(a, QStringLiteral("初稿"), ActionTodoState::open);
                EXPECT_EQ(storedState(a, QStringLiteral("列提纲")), ActionTodoState::open);
            } },
        { "a click on the companion's 回到提问 lands on its question form's 对话历史", [](App& a) { openIvra(a); },
            [](App& a) {
                click(a, QStringLiteral("对话历史"), ivraOf(a));
                ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("回到提问"), ivraOf(a)); }));
                click(a, QStringLiteral("回到提问"), ivraOf(a));
            },
            "对话历史", ivraOf,
            [](App& a) { EXPECT_EQ(control(a.window(), QStringLiteral("回到提问"), ivraOf(a)), nullptr); } },
        { "Return on a week todo's 完成 follows it to its 重新打开",
            [](App& a) {
                weekWithGoal(a);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writingProject(a), a.f.now);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("初稿"), writingProject(a), a.f.now);
                awaitControls(a, QStringLiteral("完成 初稿"), 1);
            },
            [](App& a) { press(a, QStringLiteral("完成 列提纲"), Qt::Key_Return); }, "重新打开 列提纲", pageOf,
            [](App& a) {
                awaitStored(a, QStringLiteral("列提纲"), ActionTodoState::completed);
                EXPECT_EQ(storedState(a, QStringLiteral("初稿")), ActionTodoState::open);
            } },
        { "completing a todo in the day's todo drawer lands on its list's 已处理, not the next todo's 完成",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                addDayPlanTodo(a, "读论文");
                drawerTab(a, QStringLiteral("当日 Todo"));
            },
            [](App& a) { press(a, QStringLiteral("完成 写周报"), Qt::Key_Return); }, "已处理 1", nullptr,
            [](App& a) {
                awaitStored(a, QStringLiteral("写周报"), ActionTodoState::completed);
                EXPECT_EQ(storedState(a, QStringLiteral("读论文")), ActionTodoState::open);
            } },
        { "a habit's today status follows the habit",
            [](App& a) {
                ASSERT_TRUE(a.f.store->dayPlan().createActionTodoRecurrence(QStringLiteral("晨跑"), std::nullopt,
                    std::nullopt, ActionTodoRecurrenceSchedule::daily(), a.f.now, a.f.calendar));
                ASSERT_TRUE(a.f.store->dayPlan().createActionTodoRecurrence(QStringLiteral("读书"), std::nullopt,
                    std::nullopt, ActionTodoRecurrenceSchedule::daily(), a.f.now, a.f.calendar));
                drawerTab(a, QStringLiteral("习惯"));
            },
            [](App& a) {
                press(a, QStringLiteral("标记为已完成"), Qt::Key_Return, control(a.window(), QStringLiteral("晨跑")));
            },
            "标记为未完成",
            [](App& a) {
                // The habit's card as it is made again.
                QWidget* card = nullptr;
                EXPECT_TRUE(QTest::qWaitFor([&] {
                    card = control(a.window(), QStringLiteral("晨跑"));
                    return card && control(a.window(), QStringLiteral("标记为未完成"), card);
                }));
                return card;
            },
            [](App& a) {
                awaitStored(a, QStringLiteral("晨跑"), ActionTodoState::completed);
                EXPECT_EQ(storedState(a, QStringLiteral("读书")), ActionTodoState::open);
            } },
        { "a backlog item moved to today lands on the next item's menu",
            [](App& a) { backlogWith(a, { "读书", "写信" }); },
            [](App& a) { chooseFromMenu(a, QStringLiteral("候选菜单：读书"), QStringLiteral("移到今天")); },
            "候选菜单：写信", nullptr },
        { "a restored backlog item lands on its menu",
            droppedReading,
            [](App& a) { press(a, QStringLiteral("恢复候选：读书"), Qt::Key_Return); }, "候选菜单：读书", nullptr },
        { "Return on the close's 完成 follows the todo to its 重新打开",
            closeWithTwoTodos,
            [](App& a) { press(a, QStringLiteral("完成 写周报"), Qt::Key_Return, pageOf(a)); }, "重新打开 写周报", pageOf,
            [](App& a) { EXPECT_EQ(storedState(a, QStringLiteral("读论文")), ActionTodoState::open); } },
        { "the close's 加入明天的任务 follows the todo to its 从明天的任务中移除",
            closeWithTwoTodos,
            [](App& a) { press(a, QStringLiteral("加入明天的任务 写周报"), Qt::Key_Return, pageOf(a)); },
            "从明天的任务中移除 写周报", pageOf },
        { "accepting a pending block in the inspector lands on 关闭详情, not the next block's 接受",
            [](App& a) {
                const TimeBlock first = a.f.addBlock(a.f.local(2025, 3, 5, 8, 0),
                    a.f.local(2025, 3, 5, 8, 50), TimeBlockState::needsConfirmation);
                a.f.addBlock(a.f.local(2025, 3, 5, 9, 0), a.f.local(2025, 3, 5, 9, 50),
                    TimeBlockState::needsConfirmation);
                show(a, ShellSection::zedeRivi);
                a.f.store->timeline().selectBlock(first.id);
            },
            [](App& a) { press(a, QStringLiteral("接受"), Qt::Key_Return); }, "关闭详情", nullptr,
            [](App& a) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.f.store->timeline().todayFlow().summary.pendingCount == 1; }));
            } },
        { "a todo added in 近日 with Return lands on its day's 添加 Todo",
            [](App& a) {
                addDayPlanTodo(a, "写周报");
                show(a, ShellSection::dayPlan);
                click(a, QStringLiteral("展开近日"));
            },
            [](App& a) {
                press(a, QStringLiteral("添加 Todo"));
                awaitTextField();
                typeAndReturn(QStringLiteral("读论文"));
            },
            "添加 Todo", pageOf, [](App& a) { awaitStored(a, QStringLiteral("读论文"), ActionTodoState::open); } },
        { "a click on a week todo's 移除 lands on its goal's 添加 Todo",
            [](App& a) {
                weekWithGoal(a);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writingProject(a), a.f.now);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("初稿"), writingProject(a), a.f.now);
                awaitControls(a, QStringLiteral("移除 Todo"), 2);
            },
            [](App& a) {
                // The keyboard on the todo's row, the mouse on its 移除.
                QWidget* state = control(a.window(), QStringLiteral("完成 列提纲"));
                ASSERT_NE(state, nullptr);
                state->setFocus(Qt::TabFocusReason);
                click(a, QStringLiteral("移除 Todo"), state->parentWidget());
            },
            "添加 Todo", pageOf,
            [](App& a) { awaitStored(a, QStringLiteral("列提纲"), ActionTodoState::dropped); } },
        { "a click on the close's 加入明天的任务 leaves the keyboard where it was",
            closeWithTwoTodos,
            [](App& a) { click(a, QStringLiteral("加入明天的任务 写周报"), pageOf(a)); }, "返回日概览", pageOf },
        { "a todo taken out of tomorrow's queue lands on no other todo's control that changes it",
            [](App& a) {
                closeWithTwoTodos(a);
                press(a, QStringLiteral("加入明天的任务 写周报"), Qt::Key_Return, pageOf(a));
                press(a, QStringLiteral("加入明天的任务 读论文"), Qt::Key_Return, pageOf(a));
                ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("移出明天 读论文")) != nullptr; }));
            },
            [](App& a) { press(a, QStringLiteral("移出明天 写周报"), Qt::Key_Return, pageOf(a)); }, "编辑 读论文", pageOf },
        { "a click on a backlog item's 恢复 after its group's toggle had the keyboard lands on the item's menu",
            droppedReading,
            [](App& a) { click(a, QStringLiteral("恢复候选：读书")); }, "候选菜单：读书", nullptr },
        { "a day chosen in the expanded thoughts' week rail keeps the keyboard on that day",
            [](App& a) {
                drawerTab(a, QStringLiteral("思绪"));
                press(a, QStringLiteral("展开思绪"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return a.window()->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^thoughts-date-"))).size() == 7; }));
            },
            [](App& a) {
                std::vector<QAbstractButton*> days;
                for (auto* b : a.window()->findChildren<QAbstractButton*>(QRegularExpression(QStringLiteral("^thoughts-date-"))))
                    if (KeyboardKeeper::isSensibleHolder(b))
                        days.push_back(b);
                ASSERT_GE(days.size(), 3u);
                QAbstractButton* day = days[2];
                const QString name = day->accessibleName();
                day->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == day; }));
                QTest::keyClick(day, Qt::Key_Space);
                EXPECT_TRUE(settlesOn(name, a.window())) << describe(QApplication::focusWidget()).toStdString();
                EXPECT_TRUE(a.f.store->thoughts().thoughtsPresentationState().selectedDateKey.has_value()) << "no day chosen";
            },
            "", nullptr },
        // An ended project leaves the 进行中 list: the next project's row, not a status of another.
        { "a project ended from its status popup by keys lands on the next project's row",
            [](App& a) { projectsPage(a); },
            [](App& a) {
                press(a, QStringLiteral("写作状态"), Qt::Key_Space, pageOf(a));
                ASSERT_NO_FATAL_FAILURE(chooseStatus(a, false));
            },
            "阅读，打开 Project 详情", pageOf, [](App& a) { EXPECT_TRUE(projectEnded(a, QStringLiteral("写作"))); } },
        { "a project ended from its status popup by mouse lands on the next project's row",
            [](App& a) { projectsPage(a); },
            [](App& a) {
                click(a, QStringLiteral("写作状态"), pageOf(a));
                ASSERT_NO_FATAL_FAILURE(chooseStatus(a, true));
            },
            "阅读，打开 Project 详情", pageOf, [](App& a) { EXPECT_TRUE(projectEnded(a, QStringLiteral("写作"))); } },
        // The click put the keyboard on the habit's card, which is made again.
        { "a click on a habit's 标记为已完成 lands on its card",
            [](App& a) {
                ASSERT_TRUE(a.f.store->dayPlan().createActionTodoRecurrence(QStringLiteral("晨跑"), std::nullopt,
                    std::nullopt, ActionTodoRecurrenceSchedule::daily(), a.f.now, a.f.calendar));
                ASSERT_TRUE(a.f.store->dayPlan().createActionTodoRecurrence(QStringLiteral("读书"), std::nullopt,
                    std::nullopt, ActionTodoRecurrenceSchedule::daily(), a.f.now, a.f.calendar));
                drawerTab(a, QStringLiteral("习惯"));
            },
            [](App& a) { click(a, QStringLiteral("标记为已完成"), control(a.window(), QStringLiteral("晨跑"))); },
            "晨跑", nullptr,
            [](App& a) {
                awaitStored(a, QStringLiteral("晨跑"), ActionTodoState::completed);
                EXPECT_EQ(storedState(a, QStringLiteral("读书")), ActionTodoState::open);
            } },
        { "a backlog item dropped from its menu lands on the dropped group it went to",
            [](App& a) { backlogWith(a, { "读书", "写信" }); },
            [](App& a) { chooseFromMenu(a, QStringLiteral("候选菜单：读书"), QStringLiteral("丢弃")); },
            "已丢弃 1", nullptr },
        { "a backlog item moved to the week lands on the item before's menu",
            [](App& a) { backlogWith(a, { "读书", "写信" }); },
            [](App& a) { chooseFromMenu(a, QStringLiteral("候选菜单：写信"), QStringLiteral("移到本周")); },
            "候选菜单：读书", nullptr },
        { "a week todo put into today from the day plan's week goals lands on no other todo's 放到今天",
            [](App& a) {
                weekWithGoal(a);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writingProject(a), a.f.now);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("初稿"), writingProject(a), a.f.now);
                show(a, ShellSection::dayPlan);
                press(a, QStringLiteral("周目标"));
                press(a, QStringLiteral("写完第一章"));
                ASSERT_TRUE(QTest::qWaitFor([&] { return control(a.window(), QStringLiteral("放到今天 初稿")) != nullptr; }));
            },
            [](App& a) { press(a, QStringLiteral("放到今天 列提纲"), Qt::Key_Return); }, "为 写作 添加本周行动", nullptr,
            [](App& a) {
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.f.store->dayPlan().dayPlanSelection().taskTodoIDs.size() == 1; }));
                EXPECT_NE(control(a.window(), QStringLiteral("放到今天 初稿")), nullptr) << "the other todo went too";
            } },
        { "a click on a companion history row lands on 对话历史, not in the composer", ivraWithHistory,
            [](App& a) { click(a, QStringLiteral("第一段对话"), ivraOf(a)); }, "对话历史", ivraOf, historyClosed },
        { "Return on a companion history row lands on 对话历史, not in the composer", ivraWithHistory,
            [](App& a) { press(a, QStringLiteral("第一段对话"), Qt::Key_Return, ivraOf(a)); }, "对话历史", ivraOf,
            historyClosed },
    };
    return table;
}

TEST(KeyboardStaysTest, AfterAnActionTheKeyboardIsOnWhatWasActedOn)
{
    for (const Road& road : actedOn()) {
        SCOPED_TRACE(road.action);
        App a;
        ASSERT_NO_FATAL_FAILURE(road.prepare(a));
        ASSERT_NO_FATAL_FAILURE(road.act(a));
        QPointer<QWidget> area(road.within ? road.within(a) : a.window());
        const bool settled = settlesOn(QString::fromUtf8(road.lands), area);
        EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString();
        if (!settled)
            dump(a.window());
        if (road.check)
            road.check(a);
    }
}

// The getting-started sheet opens on its close button from each opener, the sidebar's entry
// and the guide's last step, and Escape gives the keyboard to the sidebar's entry.
TEST(KeyboardStaysTest, TheGettingStartedSheetOpensOnItsCloseButtonFromEachOpener)
{
    struct Opener {
        const char* name;
        bool guide;
    };
    for (const Opener& opener : { Opener { "the sidebar's entry", false }, Opener { "the guide's last step", true } }) {
        SCOPED_TRACE(opener.name);
        App a([&](ShellStoreFixture& f) {
            if (opener.guide)
                f.store->userDefaults().remove(QString::fromLatin1(FirstShellGuideStore::completedKey));
        });
        if (opener.guide) {
            FirstShellGuideOverlay* overlay = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return (overlay = a.shell()->firstShellGuideOverlay()) && overlay->actionButton()->isVisible(); }));
            for (int step = 0; step < 2; ++step) {
                QAbstractButton* action = a.shell()->firstShellGuideOverlay()->actionButton();
                action->setFocus(Qt::TabFocusReason);
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == action; }));
                QTest::keyClick(action, Qt::Key_Return);
                if (step == 0)
                    ASSERT_TRUE(QTest::qWaitFor(
                        [&] { return a.shell()->firstShellGuide().step() == FirstShellGuideStep::gettingStarted; }));
            }
        } else {
            press(a, QStringLiteral("开始使用 Pallamo"));
        }
        GettingStartedModal* sheet = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (sheet = a.shell()->gettingStartedSheet()) && sheet->isVisible(); }));
        QPointer<QWidget> area(sheet);
        EXPECT_TRUE(settlesOn(QStringLiteral("关闭开始使用指南"), area))
            << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QPointer<QWidget> sidebar(a.shell()->sidebar());
        EXPECT_TRUE(settlesOn(QStringLiteral("开始使用 Pallamo"), sidebar))
            << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString();
    }
}

// A control the code let go of is not handed the keyboard again: a goal's duration field
// that clears its focus on Return leaves it on another control of its card, and the day
// plan's composer, fading out after Escape, gives it to the button that opened it and never
// takes it back meanwhile.
TEST(KeyboardStaysTest, AControlThatLetGoIsNotHandedTheKeyboardAgain)
{
    {
        SCOPED_TRACE("the goal's duration field");
        App a;
        ASSERT_NO_FATAL_FAILURE(weekWithGoal(a));
        press(a, QStringLiteral("希望投入"));
        QWidget* field = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (field = control(a.window(), QStringLiteral("时长"))) != nullptr; }));
        QPointer<QWidget> held(field);
        // The field's card keeps the keyboard.
        QWidget* page = nullptr;
        for (QWidget* up = field->parentWidget(); up && !page; up = up->parentWidget()) {
            if (qobject_cast<WeekPlanGoalCard*>(up))
                page = up;
        }
        ASSERT_NE(page, nullptr) << "the duration field lies in no goal card";
        field->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
        int retaken = 0;
        QObject::connect(qApp, &QApplication::focusChanged, field,
            [&](QWidget*, QWidget* now) { retaken += now == field; });
        typeAndReturn(QStringLiteral("3"));
        const auto settled = [&] {
            QWidget* w = QApplication::focusWidget();
            return w != held && KeyboardKeeper::isSensibleHolder(w) && page->isAncestorOf(w);
        };
        EXPECT_TRUE(QTest::qWaitFor(settled, 3000) && (QTest::qWait(100), settled()))
            << describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(retaken, 0) << "the field took the keyboard back and edits again";
        SQLiteZedeRiviRepository file(a.f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        bool stored = false;
        for (const auto& c : a.f.store->weekPlan().weekPlanContexts())
            stored = stored || c.durationMinutes == 180;
        EXPECT_TRUE(stored) << "Return wrote no three hours";
    }
    for (const char* opener : { "新建任务", "新建明天的任务" }) {
        SCOPED_TRACE(opener);
        App a;
        if (QString::fromUtf8(opener) == QStringLiteral("新建任务")) {
            show(a, ShellSection::dayPlan);
        } else {
            show(a, ShellSection::zedeRivi);
            press(a, QStringLiteral("收好今天"));
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
        }
        press(a, QString::fromUtf8(opener));
        QWidget* title = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            title = QApplication::focusWidget();
            return title && qobject_cast<QAbstractButton*>(title) == nullptr;
        })) << "the composer's title never took the keyboard";
        QPointer<QWidget> field(title);
        int retaken = 0;
        QObject::connect(qApp, &QApplication::focusChanged, title,
            [&](QWidget*, QWidget* now) { retaken += now == field; });
        QTest::keyClick(title, Qt::Key_Escape);
        const auto onOpener = [&] {
            auto* b = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            return b && b->isVisible() && b->accessibleName() == QString::fromUtf8(opener);
        };
        EXPECT_TRUE(QTest::qWaitFor(onOpener, 3000)) << describe(QApplication::focusWidget()).toStdString();
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return !field || field->isHidden() || !field->isVisible(); }, 3000));
        EXPECT_TRUE(onOpener()) << describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(retaken, 0) << "the closing composer took the keyboard back";
    }
}

// The project detail sheet opens on its close button, not on ending the project, and gives
// the keyboard back to the project's row when it closes.
TEST(KeyboardStaysTest, TheProjectDetailOpensOnItsCloseButton)
{
    App a;
    ASSERT_TRUE(a.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus));
    show(a, ShellSection::project);
    press(a, QStringLiteral("写作，"));
    ProjectDetailModal* sheet = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (sheet = a.window()->findChild<ProjectDetailModal*>()) && sheet->isVisible(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return QApplication::focusWidget() == static_cast<QWidget*>(sheet->closeButton());
    })) << describe(QApplication::focusWidget()).toStdString();
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("关闭详情"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QWidget* w = QApplication::focusWidget();
        return !a.window()->findChild<ProjectDetailModal*>() && KeyboardKeeper::isSensibleHolder(w)
            && w->accessibleName().startsWith(QStringLiteral("写作，"));
    })) << describe(QApplication::focusWidget()).toStdString();
    // Nothing ended the project.
    for (const auto& r : a.f.store->projects().projectCatalog())
        EXPECT_EQ(r.status, ProjectLifecycleStatus::ongoing);
}

// What the companion's bubble covers is reached by keyboard: the column under it takes the
// keyboard and Page Down brings its foot above the bubble (the close's last todo, weekly
// feedback's "未分配" row), Up scrolls back, and a control Tab reaches there is brought above
// the bubble.
TEST(KeyboardStaysTest, AColumnUnderTheBubbleScrollsByKeyboardAndBringsItsControlsAboveIt)
{
    struct Case {
        const char* page;
        std::function<void(App&)> prepare;
        // What lies under the bubble; a control is also reached by Tab.
        std::function<QWidget*(App&)> covered;
        bool isControl;
    };
    const std::vector<Case> cases = {
        { "收好今天",
            [](App& a) {
                for (int i = 0; i < 8; ++i)
                    a.f.store->dayPlan().createDayPlanTodo(QStringLiteral("待办 %1").arg(i), std::nullopt,
                        DayPlanDestination::task, std::nullopt, a.f.now, a.f.calendar);
                show(a, ShellSection::zedeRivi);
                press(a, QStringLiteral("收好今天"));
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
            },
            [](App& a) { return control(a.window(), QStringLiteral("完成 待办 7"), pageOf(a)); }, true },
        { "周反馈",
            [](App& a) {
                // In the week feedback opens on: the last one, none judged yet.
                a.f.addBlock(
                    a.f.local(2025, 2, 26, 9, 0), a.f.local(2025, 2, 26, 9, 50), TimeBlockState::confirmed);
                show(a, ShellSection::weeklyFeedback);
            },
            [](App& a) {
                return pageOf(a)->findChild<QWidget*>(QStringLiteral("weekly-feedback-outside-unassigned"));
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        App a;
        a.window()->resize(1280, 720);
        ASSERT_NO_FATAL_FAILURE(c.prepare(a));
        IvraGlobalOverlay* overlay = a.shell()->ivraOverlay();
        ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible() && !overlay->bubbleRect().isEmpty(); }))
            << "no bubble over the page";
        QWidget* target = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (target = c.covered(a)) != nullptr; }))
            << "nothing to reach";
        QScrollArea* column = nullptr;
        for (QWidget* up = target->parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(up))
                column = area;
        }
        ASSERT_NE(column, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bool(column->focusPolicy() & Qt::TabFocus); }))
            << "the column under the bubble takes no keyboard";
        EXPECT_TRUE(KeyboardKeeper::isSensibleHolder(column)) << "the column has no name";
        QWidget* frame = overlay->parentWidget();
        const auto underBubble = [&] {
            return QRect(target->mapTo(frame, QPoint(0, 0)), target->size())
                .intersects(overlay->bubbleRect());
        };
        QScrollBar* bar = column->verticalScrollBar();
        bar->setValue(0);
        QApplication::processEvents();
        column->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == column; }));
        for (int i = 0; i < 40 && bar->value() < bar->maximum(); ++i)
            QTest::keyClick(column, Qt::Key_PageDown);
        EXPECT_GT(bar->value(), 0) << "Page Down moved nothing";
        EXPECT_FALSE(underBubble()) << "Page Down never brings it above the bubble";
        const int bottom = bar->value();
        QTest::keyClick(column, Qt::Key_Up);
        EXPECT_LT(bar->value(), bottom) << "Up moved nothing";
        if (!c.isControl)
            continue;
        bar->setValue(0);
        QApplication::processEvents();
        column->setFocus(Qt::TabFocusReason);
        for (int step = 0; step < 80 && QApplication::focusWidget() != target; ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target) << "Tab never reaches it";
        EXPECT_FALSE(underBubble()) << "the control Tab reached lies under the bubble";
    }
}

// The 待确认 pill over the time flow draws the shared ring while it holds the keyboard.
TEST(KeyboardStaysTest, ThePendingPillDrawsItsRingWhenFocused)
{
    App a;
    a.f.addBlock(
        a.f.local(2025, 3, 5, 9, 0), a.f.local(2025, 3, 5, 9, 50), TimeBlockState::needsConfirmation);
    show(a, ShellSection::zedeRivi);
    TimelinePendingReviewInbox* pill = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (pill = a.window()->findChild<TimelinePendingReviewInbox*>()) && pill->isVisible(); }));
    const int unfocused = focusRingPixels(pill);
    pill->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pill->hasFocus(); }));
    EXPECT_GT(focusRingPixels(pill), unfocused + 40) << "no ring on the focused pill";
}

// The day's todo drawer names each completion button after its todo, as the day plan does,
// with "完成" as its help; Space on it completes that todo in the file.
TEST(KeyboardStaysTest, TheTodoDrawersCompletionButtonsSayWhichTodo)
{
    App a;
    const auto id = a.f.store->dayPlan().createDayPlanTodo(QStringLiteral("写周报"), std::nullopt,
        DayPlanDestination::task, std::nullopt, a.f.now, a.f.calendar);
    ASSERT_TRUE(id);
    show(a, ShellSection::zedeRivi);
    press(a, QStringLiteral("当日 Todo"));
    QWidget* complete = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (complete = control(a.window(), QStringLiteral("完成 写周报"))) != nullptr; }));
    EXPECT_EQ(complete->accessibleName(), QStringLiteral("完成 写周报"));
    EXPECT_EQ(complete->toolTip(), QStringLiteral("完成"));
    complete->setFocus(Qt::TabFocusReason);
    QTest::keyClick(complete, Qt::Key_Space);
    SQLiteZedeRiviRepository file(a.f.folder.filePath(QStringLiteral("pallamo.sqlite")));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (const auto& todo : file.loadActionTodos())
            if (todo.id == *id)
                return todo.state == ActionTodoState::completed;
        return false;
    })) << "the file's todo is not completed";
}

// --- a page chosen from outside the window ---

// The sidebar's entry of `section`, given the keyboard as Tab would.
QWidget* focusSidebarEntry(App& a, const QString& text)
{
    QAbstractButton* entry = nullptr;
    for (auto* b : a.shell()->sidebar()->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->text() == text)
            entry = b;
    EXPECT_NE(entry, nullptr) << "no sidebar entry " << text.toStdString();
    if (!entry)
        return nullptr;
    entry->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return entry->hasFocus(); }));
    return entry;
}

struct OutsideRoad {
    const char* action;
    // The page shown and the sidebar entry holding the keyboard before.
    ShellSection from;
    const char* holder;
    std::function<void(App&)> act;
    ShellSection to;
    // The new page starts on its first control, else the keyboard stays on the sidebar's entry.
    bool startsOnThePage;
};

// A page chosen from outside the window (the top panel's Day Plan, the tray's time flow)
// brings the window forward on that page's first control, even while the sidebar held the
// keyboard; a page chosen in the sidebar leaves it on the entry chosen.
TEST(KeyboardStaysTest, APageChosenFromOutsideStartsOnItsFirstControl)
{
    const std::vector<OutsideRoad> table = {
        { "the top panel's Day Plan while 记录 is the page", ShellSection::records, "记录",
            [](App& a) {
                // What the top panel's Day Plan does: the section, then the window forward.
                a.f.store->selectShellSection(ShellSection::dayPlan, a.f.store->now(), a.f.store->calendar());
                a.app->trayEnvironment().activateMainWindow();
            },
            ShellSection::dayPlan, true },
        { "the sidebar's Day Plan by keys", ShellSection::records, "Day Plan",
            [](App& a) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }, ShellSection::dayPlan, false },
    };
    for (const OutsideRoad& road : table) {
        SCOPED_TRACE(road.action);
        App a;
        show(a, road.from);
        QWidget* entry = focusSidebarEntry(a, QString::fromUtf8(road.holder));
        ASSERT_NE(entry, nullptr);
        road.act(a);
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == road.to && pageOf(a) && pageOf(a)->isVisible(); }));
        settleShell();
        QPointer<QWidget> page(pageOf(a));
        const QPointer<QWidget> first(KeyboardKeeper::firstHolderIn(page));
        ASSERT_TRUE(first) << "the page has no control";
        const auto holds = [&] {
            QWidget* w = QApplication::focusWidget();
            return road.startsOnThePage ? w == first.data() : w == entry;
        };
        const bool settled = QTest::qWaitFor(holds, 5000) && (QTest::qWait(100), holds());
        EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString()
                             << ", not on " << describe(road.startsOnThePage ? first.data() : entry).toStdString();
    }
}

// 收好这一天 saves the day and the receipt takes the keyboard on its 返回日概览, ringed after
// the keys and not after a click (the button, disabled while the save runs, passes the
// keyboard on with a Tab's reason though no key was pressed).
TEST(KeyboardStaysTest, TheClosesReceiptTakesTheKeyboardRingedOnlyAfterTheKeys)
{
    for (const bool byKeys : { true, false }) {
        SCOPED_TRACE(byKeys ? "by keys" : "by the mouse");
        App a;
        show(a, ShellSection::zedeRivi);
        press(a, QStringLiteral("收好今天"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
        settleShell();
        if (byKeys) {
            press(a, QStringLiteral("收好这一天"));
        } else {
            QWidget* save = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (save = control(a.window(), QStringLiteral("收好这一天"))) != nullptr; }));
            // The keyboard was in use until the click.
            save->setFocus(Qt::TabFocusReason);
            QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.f.store->dailyClose().dailyHandoffRoute() == DailyHandoffRoute::savedReceipt; }))
            << "the close was not saved";
        const bool settled = settlesOn(QStringLiteral("返回日概览"), QPointer<QWidget>(pageOf(a)));
        EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(FocusRing::shows(QApplication::focusWidget()), byKeys);
    }
}

} // namespace
