// After an action the keyboard stays in the panel it was done in, through the application
// object, its window and shell and a store over a real database file: each row does one
// action from the keyboard and checks that the control holding the keyboard afterwards is a
// named, shown control of the panel acted in.
#include "ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "app/focus/FocusStore.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/projects/ProjectsStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct App {
    ShellStoreFixture f;
    std::unique_ptr<AccountSessionController> account = AccountSessionController::unconfigured();
    std::unique_ptr<PallamoApp> app;

    App()
    {
        PallamoApp::Options options;
        options.observesSystemSleep = false;
        options.account = account.get();
        app = std::make_unique<PallamoApp>(*f.store, options);
        app->start();
        MainWindow* w = window();
        w->resize(1280, 800);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    }
    ~App() { app->quit(); }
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
    return QStringLiteral("%1 '%2' (%3)").arg(QString::fromLatin1(w->metaObject()->className()), name, w->objectName());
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
            std::printf("  [%s] %s\n", qPrintable(describe(KeyboardKeeper::panelOf(w))), qPrintable(describe(w)));
    }
}

struct Row {
    const char* action;
    // Shows the page and readies what the action needs.
    std::function<void(App&)> prepare;
    // The action from the keyboard; returns the panel it was done in (or the page it opened).
    std::function<QWidget*(App&)> act;
};

void show(App& a, ShellSection section)
{
    QPointer<QWidget> before = a.shell()->currentPage();
    Q_EMIT a.shell()->sidebar()->sectionClicked(section);
    ASSERT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == section && a.shell()->currentPage(); }));
    QTest::qWait(50);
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

void typeAndReturn(const QString& text)
{
    QWidget* field = QApplication::focusWidget();
    ASSERT_NE(field, nullptr);
    // A key at a time, as an input method hands over characters without key codes.
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &key);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

QWidget* pageOf(App& a) { return a.shell()->currentPage(); }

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
    ASSERT_TRUE(a.f.store->weekPlan().createWeekPlanGoal(QStringLiteral("写完第一章"), writing, std::nullopt, std::nullopt, a.f.now));
    QTest::qWait(50);
}

const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        { "a new core task from the day plan",
            [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("新建核心任务"));
                QTest::qWait(50);
                typeAndReturn(QStringLiteral("写周报"));
                return panel;
            } },
        { "Escape on the day plan's todo editor",
            [](App& a) { show(a, ShellSection::dayPlan); },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("新建任务"));
                QTest::qWait(50);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                return panel;
            } },
        { "removing a row from the day plan",
            [](App& a) {
                for (const char* title : { "写周报", "读论文" })
                    a.f.store->dayPlan().createDayPlanTodo(QString::fromUtf8(title), std::nullopt, DayPlanDestination::task,
                        std::nullopt, a.f.now, a.f.calendar);
                show(a, ShellSection::dayPlan);
            },
            [](App& a) { return press(a, QStringLiteral("从这一天移除 写周报")); } },
        { "adding a week todo on a goal card",
            [](App& a) { weekWithGoal(a); },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("添加 Todo"));
                EXPECT_TRUE(QTest::qWaitFor([] {
                    QWidget* w = QApplication::focusWidget();
                    return w && w->accessibleName() == QStringLiteral("本周行动");
                }));
                typeAndReturn(QStringLiteral("列提纲"));
                return panel;
            } },
        { "removing a week todo",
            [](App& a) {
                weekWithGoal(a);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("列提纲"), writingProject(a), a.f.now);
                a.f.store->weekPlan().createWeekPlanTodo(QStringLiteral("初稿"), writingProject(a), a.f.now);
                QTest::qWait(50);
            },
            [](App& a) { return press(a, QStringLiteral("移除 Todo")); } },
        { "starting a focus from the focus page",
            [](App& a) { show(a, ShellSection::focus); },
            [](App& a) { return press(a, QStringLiteral("开始专注 ·")); } },
        { "ending a focus from the focus page",
            [](App& a) {
                a.f.store->focus().startFocus(a.f.now, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
                show(a, ShellSection::focus);
            },
            [](App& a) { return press(a, QStringLiteral("结束"), Qt::Key_Space, pageOf(a)); } },
        { "opening 收好今天 from the drawer",
            [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) {
                press(a, QStringLiteral("收好今天"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
                return pageOf(a);
            } },
        { "tomorrow's core task in the close",
            [](App& a) {
                show(a, ShellSection::zedeRivi);
                press(a, QStringLiteral("收好今天"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
            },
            [](App& a) {
                QWidget* panel = press(a, QStringLiteral("新建明天的核心任务"));
                QTest::qWait(50);
                typeAndReturn(QStringLiteral("写周报"));
                return panel;
            } },
        { "saving the close",
            [](App& a) {
                show(a, ShellSection::zedeRivi);
                press(a, QStringLiteral("收好今天"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->pageSection() == ShellSection::dailyShutdown; }));
            },
            [](App& a) {
                press(a, QStringLiteral("收好这一天"));
                QTest::qWait(100);
                return pageOf(a);
            } },
        { "settings from the sidebar",
            [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) -> QWidget* {
                press(a, QStringLiteral("设置"));
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
                return a.shell()->settingsView();
            } },
        { "settings by Ctrl+,",
            [](App& a) { show(a, ShellSection::dayPlan); },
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
        { "settings from the tray's command",
            [](App& a) { show(a, ShellSection::focus); },
            [](App& a) -> QWidget* {
                a.app->openSettings();
                EXPECT_TRUE(QTest::qWaitFor([&] { return a.shell()->isShowingSettings(); }));
                return a.shell()->settingsView();
            } },
        { "the Ivra panel from its tab",
            [](App& a) { show(a, ShellSection::zedeRivi); },
            [](App& a) -> QWidget* {
                QWidget* panel = press(a, QStringLiteral("打开 Ivra"));
                QTest::qWait(100);
                return panel;
            } },
    };
    return table;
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
            return expected && KeyboardKeeper::isSensibleHolder(w) && expected->isAncestorOf(w);
        };
        // Settled: still there a moment later.
        const bool settled = QTest::qWaitFor(holds, 3000) && (QTest::qWait(100), holds());
        EXPECT_TRUE(settled) << "the keyboard is on " << describe(QApplication::focusWidget()).toStdString()
                             << ", not in " << describe(expected).toStdString();
        if (!settled)
            dump(a.window());
    }
}

} // namespace
