#include "ShellStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "capture/ActivitySampler.h"
#include "core/StorageProblem.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/shell/ShellButton.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanGoalCard.h"
#include "ui/weekplan/WeekPlanGoalComposer.h"
#include "ui/weekplan/WeekPlanView.h"
#include "app/weekplan/WeekPlanStore.h"
#include "app/timeline/TimelineStore.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace {

// The window's Ctrl+Q action.
QAction* quitActionOf(PallamoApp& app)
{
    for (QAction* action : app.mainWindow()->actions())
        if (action->shortcut() == QKeySequence(QKeySequence::Quit))
            return action;
    return nullptr;
}

// Quits by `quitting`; the question, when one comes, is answered with staying. What it asked,
// or nothing.
QString askedWhile(const std::function<void()>& quitting)
{
    QString asked;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked = box->text();
        for (QAbstractButton* button : box->buttons())
            if (box->buttonRole(button) == QMessageBox::RejectRole)
                button->click();
    });
    answer.start(10);
    quitting();
    return asked;
}

// Ctrl+Q.
QString askedOnQuit(QAction& quit)
{
    return askedWhile([&] { quit.trigger(); });
}

// After quit the database file alone (without its log) holds every row, so a backup or
// a sync of that one file is complete.
TEST(ShellQuitTest, AfterQuitTheDatabaseFileAloneHoldsEveryRow)
{
    ShellStoreFixture f;
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.startedAt = f.now.addSecs(-600);
    event.endedAt = f.now;
    event.appName = QStringLiteral("Editor");
    event.bundleId = QStringLiteral("editor");
    f.store->repository()->appendActivityEvent(event);
    const TimeBlock block = f.addBlock(f.now.addSecs(-600), f.now, TimeBlockState::confirmed);

    f.store->userDefaults().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    PallamoApp app(*f.store, options);
    app.start();
    app.quit();

    const QString original = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
    const QString copy = f.folder.filePath(QStringLiteral("copy.sqlite"));
    EXPECT_FALSE(QFile::exists(original + QStringLiteral("-wal"))
        && QFile(original + QStringLiteral("-wal")).size() > 0);
    ASSERT_TRUE(QFile::copy(original, copy));
    LocalSQLiteDatabase database(copy, SQLiteOpenMode::readOnlyUntouched, nullptr);
    EXPECT_EQ(database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM activity_events")), 1);
    EXPECT_EQ(database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM time_blocks WHERE id = ?"),
                  { SQLiteBinding(block.id.toString(QUuid::WithoutBraces).toUpper()) }),
        1);
    // A write after quit is an error, not a use of a closed connection.
    EXPECT_THROW(f.store->repository()->appendActivityEvent(event), PersistenceError);
}

// Ctrl+Q while a todo typed in the day plan's composer could not be saved (storage unavailable)
// asks first and names it; staying keeps the draft, and once the composer is closed quitting
// asks nothing.
TEST(ShellQuitTest, QuittingWithATodoTypedButNotSavedAsksFirst)
{
    ShellStoreFixture f;
    f.store.reset();
    {
        QFile file(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is no database");
    }
    f.restart();
    ASSERT_TRUE(f.store->persistenceState().isUnavailable());
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    PallamoApp app(*f.store, options);
    app.start();
    f.store->selectShellSection(ShellSection::dayPlan, f.now, f.calendar);
    DayPlanView* page = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (page = app.mainWindow()->findChild<DayPlanView*>()) != nullptr; }));
    page->openComposer(DayPlanDestination::task);
    DayPlanQuickComposer* composer = page->quickComposer();
    QTest::keyClicks(composer->titleField(), QStringLiteral("call the landlord"));
    QTest::mouseClick(composer->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(page->composer().isPresented) << "the failed save keeps the draft";

    QAction* quit = quitActionOf(app);
    ASSERT_TRUE(quit);
    const QString asked = askedOnQuit(*quit);
    EXPECT_TRUE(asked.contains(QStringLiteral("输入框里还没保存的 Todo"))) << asked.toStdString();
    EXPECT_TRUE(page->composer().isPresented);
    EXPECT_EQ(composer->titleField()->text(), QStringLiteral("call the landlord"));

    QTest::mouseClick(composer->cancelButton(), Qt::LeftButton);
    ASSERT_FALSE(page->composer().isPresented);
    EXPECT_EQ(askedOnQuit(*quit), QString()) << "nothing typed is left, so nothing is asked";
    app.quit();
}

// The database file removed, replaced by one that is no database, or by a link while the window
// is open and capture switches between windows: Ctrl+Q asks nothing, for the program's own writes
// refused meanwhile are no edit of the user's; a todo the user adds that is refused is asked about.
TEST(ShellQuitTest, AReplacedFileAloneAsksNothingAtQuit)
{
    enum class Road { removed, notADatabase, linked };
    for (const Road road : { Road::removed, Road::notADatabase, Road::linked }) {
        SCOPED_TRACE(static_cast<int>(road));
        QString front = QStringLiteral("Editor");
        ShellStoreFixture f([&](const QDateTime& at, double, bool) -> ActivitySample {
            ActivitySnapshot s;
            s.access = ActivityCaptureAccess::available;
            s.identity = ActivityIdentity { CapturedActivityEventType::appActive, front, front.toLower(), front,
                std::nullopt, std::nullopt };
            s.suggestedStartAt = at;
            s.appName = front;
            return s;
        });
        f.store->userDefaults().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
        PallamoApp::Options options;
        options.observesSystemSleep = false;
        PallamoApp app(*f.store, options);
        app.start();
        ActivityCaptureService* capture = f.store->timeline().activityCaptureService();
        ASSERT_TRUE(capture);
        const QString path = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
        const QString other = f.folder.filePath(QStringLiteral("other"));
        if (road == Road::linked) {
            LocalSQLiteDatabase(path, SQLiteOpenMode::readOnly, nullptr).backup(other);
            ASSERT_TRUE(QFile::remove(path));
            ASSERT_TRUE(QFile::link(other, path));
        } else if (road == Road::notADatabase) {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a database\n");
            file.close();
            ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
        } else {
            ASSERT_TRUE(QFile::remove(path));
        }
        for (const char* name : { "Mail", "Notes", "Terminal", "Browser" }) {
            front = QLatin1String(name);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    f.now = f.now.addSecs(5);
                    capture->captureNow();
                    const auto replacement = f.store->repository()->fileReplacement();
                    return replacement && replacement->state != FileReplacementState::copying;
                },
                60000));
        }
        QAction* quit = quitActionOf(app);
        ASSERT_TRUE(quit);
        EXPECT_EQ(askedOnQuit(*quit), QString()) << "no edit of the user's was made";
        if (road != Road::removed) {
            EXPECT_FALSE(f.store->dayPlan().createDayPlanTodo(
                QStringLiteral("写周报"), std::nullopt, DayPlanDestination::task, f.now, f.now, f.calendar));
            EXPECT_TRUE(askedOnQuit(*quit).contains(QStringLiteral("最近一次没有保存的更改"))) << "the refused todo is";
        }
        app.quit();
    }
}

// Whatever composer holds a typed draft (the day plan's todo, a week goal's todo, a new goal of
// the week), quitting from the window (Ctrl+Q) and from the tray both ask first, naming it;
// staying keeps the text, and once the text is gone neither road asks. The loop ending on its
// own (a logout, SIGTERM) runs the quit without a question.
TEST(ShellQuitTest, EveryComposerHoldingTypedTextIsAskedAboutOnBothRoadsOut)
{
    enum class Composer { dayPlanTodo, weekGoalTodo, weekGoal };
    enum class Road { windowShortcut, trayMenu, loopEnded };
    for (const Composer composer : { Composer::dayPlanTodo, Composer::weekGoalTodo, Composer::weekGoal }) {
        for (const Road road : { Road::windowShortcut, Road::trayMenu, Road::loopEnded }) {
            SCOPED_TRACE(testing::Message() << "composer " << int(composer) << " road " << int(road));
            ShellStoreFixture f;
            const QUuid writing = *f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus);
            ASSERT_TRUE(f.store->weekPlan().createWeekPlanGoal(
                QStringLiteral("写完第一章"), writing, std::nullopt, std::nullopt, f.now));
            f.store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
            PallamoApp::Options options;
            options.observesSystemSleep = false;
            PallamoApp app(*f.store, options);
            app.start();
            QAction* shortcut = nullptr;
            for (QAction* action : app.mainWindow()->actions())
                if (action->shortcut() == QKeySequence(QKeySequence::Quit))
                    shortcut = action;
            ASSERT_TRUE(shortcut);

            // Types into the composer; answers the field that holds the text and how to empty it.
            std::function<QString()> typed;
            std::function<void()> clear;
            QString line;
            switch (composer) {
            case Composer::dayPlanTodo: {
                f.store->selectShellSection(ShellSection::dayPlan, f.now, f.calendar);
                DayPlanView* page = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] { return (page = app.mainWindow()->findChild<DayPlanView*>()) != nullptr; }));
                page->openComposer(DayPlanDestination::task);
                QLineEdit* field = page->quickComposer()->titleField();
                QTest::keyClicks(field, QStringLiteral("call the landlord"));
                typed = [field] { return field->text(); };
                clear = [page] { QTest::mouseClick(page->quickComposer()->cancelButton(), Qt::LeftButton); };
                line = QStringLiteral("输入框里还没保存的 Todo");
                break;
            }
            case Composer::weekGoalTodo:
            case Composer::weekGoal: {
                f.store->selectShellSection(ShellSection::weekPlan, f.now, f.calendar);
                WeekPlanView* page = nullptr;
                ASSERT_TRUE(QTest::qWaitFor([&] {
                    page = app.mainWindow()->findChild<WeekPlanView*>();
                    return page && !page->board()->cards().empty();
                }));
                if (composer == Composer::weekGoalTodo) {
                    WeekPlanGoalCard* card = page->board()->cards().front();
                    card->addTodoButton()->click();
                    card->todoField()->setText(QStringLiteral("列提纲"));
                    QLineEdit* field = card->todoField();
                    typed = [field] { return field->text(); };
                    clear = [card] { card->cancelTodoButton()->click(); };
                    line = QStringLiteral("输入框里还没保存的 Todo");
                } else {
                    page->board()->addButton()->click();
                    WeekPlanGoalComposer* goal = nullptr;
                    ASSERT_TRUE(QTest::qWaitFor([&] { return (goal = page->goalComposer()) != nullptr; }));
                    goal->titleField()->setPlainText(QStringLiteral("读完两章"));
                    QPlainTextEdit* field = goal->titleField();
                    typed = [field] { return field->toPlainText(); };
                    clear = [field] { field->clear(); };
                    line = QStringLiteral("输入框里还没保存的本周目标");
                }
                break;
            }
            }

            // Quits by the road; the question, when one comes, is answered with staying.
            const auto askedOnQuit = [&]() -> QString {
                return askedWhile([&] {
                    switch (road) {
                    case Road::windowShortcut:
                        shortcut->trigger();
                        break;
                    case Road::trayMenu:
                        app.trayEnvironment().quit();
                        break;
                    case Road::loopEnded:
                        app.quit(); // what the end of the event loop runs
                        break;
                    }
                });
            };
            const QString asked = askedOnQuit();
            if (road == Road::loopEnded) {
                EXPECT_EQ(asked, QString()) << "a logout or SIGTERM asks nothing";
                continue;
            }
            EXPECT_TRUE(asked.contains(line)) << asked.toStdString();
            EXPECT_FALSE(typed().isEmpty()) << "staying keeps what was typed";

            clear();
            EXPECT_EQ(askedOnQuit(), QString()) << "nothing typed is left, so nothing is asked";
            app.quit();
        }
    }
}

// Quitting from the window (Ctrl+Q) or the tray after an away: the user is at the machine, so
// the away ends there with a return, stored before the program ends. The event loop ending on
// its own (a logout, say) takes no sample: the away stays open to the stop.
TEST(ShellQuitTest, QuittingFromTheWindowOrTheTrayEndsAnAwayWithAReturn)
{
    enum class Road { windowShortcut, trayMenu, loopEnded };
    for (const Road road : { Road::windowShortcut, Road::trayMenu, Road::loopEnded }) {
        SCOPED_TRACE(static_cast<int>(road));
        ShellStoreFixture f;
        QDateTime lastInput = f.now;
        f.store.reset();
        AppStore::Environment e = f.environment();
        e.startsCapture = true;
        e.browserSocketPath.reset();
        e.sample = [&](const QDateTime& at, double threshold, bool) -> ActivitySample {
            ActivitySnapshot s;
            s.access = ActivityCaptureAccess::available;
            s.idleSeconds = lastInput.msecsTo(at) / 1000.0;
            if (s.idleSeconds >= threshold) {
                s.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
                s.suggestedStartAt = lastInput;
                s.appName = ActivitySampler::idleAppName;
                return s;
            }
            s.identity = ActivityIdentity { CapturedActivityEventType::appActive, QStringLiteral("Pallamo"),
                QStringLiteral("pallamo"), QStringLiteral("Pallamo"), std::nullopt, std::nullopt };
            s.suggestedStartAt = at;
            s.appName = QStringLiteral("Pallamo");
            return s;
        };
        f.store = std::make_unique<AppStore>(std::move(e));
        PallamoApp::Options options;
        options.observesSystemSleep = false;
        PallamoApp app(*f.store, options);
        app.start();
        f.now = f.now.addSecs(10 * 60);
        f.store->timeline().activityCaptureService()->captureNow(); // away since the start

        f.now = f.now.addSecs(3);
        lastInput = f.now.addMSecs(-200);
        const QDateTime pressedAt = f.now;
        switch (road) {
        case Road::windowShortcut: {
            QAction* quit = nullptr;
            for (QAction* action : app.mainWindow()->actions())
                if (action->shortcut() == QKeySequence(QKeySequence::Quit))
                    quit = action;
            ASSERT_TRUE(quit);
            quit->trigger();
            break;
        }
        case Road::trayMenu:
            app.trayEnvironment().quit();
            break;
        case Road::loopEnded:
            break;
        }
        app.quit();

        SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        auto events = repository.loadActivityEvents(pressedAt.addDays(-1), pressedAt.addDays(1));
        std::sort(events.begin(), events.end(),
            [](const CapturedActivityEvent& a, const CapturedActivityEvent& b) { return a.startedAt < b.startedAt; });
        ASSERT_FALSE(events.empty());
        const auto away = std::find_if(events.begin(), events.end(),
            [](const CapturedActivityEvent& ev) { return ev.eventType == CapturedActivityEventType::idle; });
        ASSERT_NE(away, events.end());
        EXPECT_EQ(away->endedAt, pressedAt);
        const bool returned = events.back().eventType == CapturedActivityEventType::appActive
            && events.back().startedAt == pressedAt;
        EXPECT_EQ(returned, road != Road::loopEnded);
    }
}

} // namespace
