#include "ControlName.h"
#include "ShellProgram.h"
#include "ShellSettle.h"
#include "ShellStoreFixture.h"

#include "app/dayplan/DayPlanSelfReminderPreference.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/projects/ProjectsStore.h"
#include "app/timeline/TimelineStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanWeeklyTodoComposer.h"
#include "ui/direction/DirectionSheets.h"
#include "ui/drawer/DetailDrawerView.h"
#include "ui/direction/DirectionView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/shell/PallamoApp.h"
#include "ui/todos/BacklogEditorSheet.h"
#include "ui/todos/HabitEditorSheet.h"
#include "ui/todos/TodoControls.h"
#include "ui/todos/TodoEditSheet.h"

#include "ui/drawer/ProjectAllocationButtons.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/drawer/TimeBlockProjectAllocationModal.h"
#include "ui/settings/SettingsView.h"
#include "ui/shell/AppShellView.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/SidebarView.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A sheet drawn inside `window` over its scrim: no window of its own, its host covering the window.
void expectInside(QWidget* sheet, QWidget* window)
{
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isWindow());
    EXPECT_EQ(sheet->window(), window);
    WindowSheetHost* host = WindowSheetHost::hostFor(sheet);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->geometry(), window->rect());
    EXPECT_TRUE(host->geometry().contains(host->sheetGeometry()));
}

// The getting-started sheet opens inside the main window: the sidebar lies under its scrim
// and its buttons read as active ones.
TEST(ShellSheetsTest, TheGettingStartedSheetIsDrawnInsideTheMainWindow)
{
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.show();
    Q_EMIT shell->sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    expectInside(sheet, &window);
    const QPoint onSidebar = shell->sidebar()->mapTo(&window, QPoint(20, shell->sidebar()->height() / 2));
    EXPECT_EQ(window.childAt(onSidebar), WindowSheetHost::hostFor(sheet))
        << "the scrim takes the sidebar's clicks";
    QCheckBox* understood = sheet->checkbox(QStringLiteral("time-flow"));
    ASSERT_NE(understood, nullptr);
    EXPECT_TRUE(understood->isEnabled());
    if (const QString folder = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !folder.isEmpty())
        window.grab().save(folder + QStringLiteral("/getting-started-in-window.png"));
    // Going to a topic closes the sheet and leaves the window as it was.
    sheet->setExpandedTopicID(QStringLiteral("project"));
    QTest::mouseClick(sheet->actionButton(QStringLiteral("project")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.store->selectedSection(), ShellSection::project);
    EXPECT_EQ(window.findChild<WindowSheetHost*>(), nullptr);
}

// In the smallest window the sheet keeps the host's margins on every side and its topics
// scroll; in a large one it keeps its 920 × 720.
TEST(ShellSheetsTest, TheGettingStartedSheetFitsTheSmallestWindowAndScrolls)
{
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 720);
    window.show();
    QCoreApplication::processEvents();
    Q_EMIT shell->sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    expectInside(sheet, &window);
    WindowSheetHost* host = WindowSheetHost::hostFor(sheet);
    const QRect placed = host->sheetGeometry();
    EXPECT_GE(placed.top(), 20);
    EXPECT_LE(placed.bottom(), window.height() - 20) << "the sheet's foot lies inside the window";
    EXPECT_EQ(placed.width(), 920);
    QScrollArea* topics = nullptr;
    for (QScrollArea* area : sheet->findChildren<QScrollArea*>())
        topics = area;
    ASSERT_NE(topics, nullptr);
    QCoreApplication::processEvents();
    EXPECT_GT(topics->verticalScrollBar()->maximum(), 0) << "what does not fit scrolls";
    window.resize(1600, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(host->sheetGeometry().size(), QSize(920, 720));
}

// "去开启视觉辅助" opens settings on the 视觉辅助 row, not at the top of the page.
TEST(ShellSheetsTest, TheGuidesVisualAssistanceTopicOpensSettingsAtItsRow)
{
    ShellStoreFixture f;
    MainWindow window;
    auto* shell = new AppShellView(*f.store, ShellPages::standard(), nullptr, &window);
    window.setShell(shell);
    window.resize(1280, 760);
    window.show();
    Q_EMIT shell->sidebar()->gettingStartedClicked();
    GettingStartedModal* sheet = shell->gettingStartedSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->setExpandedTopicID(QStringLiteral("visual-assistance"));
    QTest::mouseClick(sheet->actionButton(QStringLiteral("visual-assistance")), Qt::LeftButton);
    ASSERT_TRUE(f.store->isSettingsPresented());
    SettingsView* settings = shell->settingsView();
    ASSERT_NE(settings, nullptr);
    QWidget* row = settings->visualAssistSection();
    ASSERT_NE(row, nullptr);
    const auto rowInView = [&] {
        const QRect inViewport(row->mapTo(settings->scrollArea()->viewport(), QPoint(0, 0)), row->size());
        return settings->scrollArea()->viewport()->rect().contains(inViewport.topLeft());
    };
    EXPECT_TRUE(QTest::qWaitFor(rowInView, 5000)) << "the row is on screen";
    EXPECT_GT(settings->scrollArea()->verticalScrollBar()->value(), 0) << "not the page's top";
}

// The allocation sheet and the project picker of the drawer open inside their window too.
TEST(ShellSheetsTest, TheDrawersSheetsAreDrawnInsideTheirWindow)
{
    const Theme writing { QUuid::createUuid(), QStringLiteral("Writing"), ThemeColorToken::focus, false };
    QWidget window;
    window.resize(1000, 800);
    TimeBlock block;
    block.id = QUuid::createUuid();
    auto* allocation = new TimeBlockProjectAllocationButton(block, { writing }, {}, {}, {}, &window);
    ProjectPickerButton::Inputs inputs;
    inputs.themes = { writing };
    auto* picker = new ProjectPickerButton(inputs, &window);
    window.show();

    allocation->face()->click();
    expectInside(allocation->sheet(), &window);
    allocation->sheet()->closeSheet();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(allocation->isPresented());

    picker->face()->click();
    expectInside(picker->sheet(), &window);
}

// --- a sheet holds the keyboard and the pointer ---

struct Program {
    ShellStoreFixture f;
    std::unique_ptr<ShellProgram> program;

    Program()
    {
        program = std::make_unique<ShellProgram>(f);
        window()->resize(1280, 800);
        window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window()));
    }
    MainWindow* window() const { return program->app->mainWindow(); }
    AppShellView* shell() const { return window()->shell(); }
    SQLiteZedeRiviRepository file() const { return SQLiteZedeRiviRepository(f.folder.filePath(QStringLiteral("pallamo.sqlite"))); }
};

void showSection(Program& p, ShellSection section)
{
    Q_EMIT p.shell()->sidebar()->sectionClicked(section);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QWidget* page = p.shell()->currentPage();
        return p.shell()->pageSection() == section && page && page->isVisible();
    }));
    settleShell();
}

template <typename T>
T* shownIn(QWidget* window, const QString& objectName = {})
{
    T* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (T* each : window->findChildren<T*>())
            if (each->isVisible() && (objectName.isEmpty() || each->objectName() == objectName))
                found = each;
        return found != nullptr;
    })) << "nothing shown named " << objectName.toStdString();
    return found;
}

// The shown Tab stop of `window` whose accessible name (else text) starts with `name`.
QAbstractButton* namedIn(QWidget* window, const QString& name)
{
    QAbstractButton* found = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* w = window->nextInFocusChain(); w && w != window && !found; w = w->nextInFocusChain()) {
            auto* b = qobject_cast<QAbstractButton*>(w);
            if (b && KeyboardKeeper::isSensibleHolder(b) && (b->accessibleName().isEmpty() ? b->text() : b->accessibleName()).startsWith(name))
                found = b;
        }
        return found != nullptr;
    })) << "no control " << name.toStdString();
    return found;
}

// Presses `button` from the keyboard, as a user who tabbed to it would.
void pressByKeys(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    QTest::keyClick(button, Qt::Key_Space);
    settleShell();
}

// The Tab stops inside `area`, in the window's order.
std::vector<QWidget*> stopsIn(QWidget* area)
{
    std::vector<QWidget*> stops;
    QWidget* window = area->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (area->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled())
            stops.push_back(w);
    return stops;
}

struct HeldArea {
    const char* name;
    // Opens it; returns what holds the keyboard (the sheet, the editor over its scrim).
    std::function<QWidget*(Program&)> open;
    // A sheet of the window: its scrim covers the sidebar too. An editor over a page's scrim
    // leaves the sidebar in reach of the pointer, as the page's layout draws it.
    bool coversWindow = true;
    // Gives the sheet a title its default action saves; whether the file holds it after.
    std::function<void(QWidget* sheet, const QString& title)> title = {};
    std::function<bool(Program&, const QString& title)> saved = {};
    // Return creates only while the name field has the keyboard.
    bool onlyTheNameSaves = false;
    // For an editor over its page's scrim: what its text field holds.
    std::function<QString(QWidget* editor)> typed = {};
};

QWidget* openTodoEditor(Program& p)
{
    if (p.f.store->dayPlan().actionTodos().empty()) {
        const auto created = p.f.store->dayPlan().createActionTodo(QStringLiteral("写周报"), std::nullopt, std::nullopt,
            ActionTodoBucket::today, std::nullopt, p.f.store->now(), p.f.store->calendar());
        EXPECT_TRUE(created);
        if (!created)
            return nullptr;
        p.f.store->dayPlan().setActionTodoState(created->id, ActionTodoState::completed, p.f.store->now());
        p.f.store->timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::todo);
        showSection(p, ShellSection::zedeRivi);
        pressByKeys(shownIn<QAbstractButton>(p.window(), QStringLiteral("processedToggle")));
    }
    pressByKeys(shownIn<QAbstractButton>(p.window(), QStringLiteral("editTodo")));
    return shownIn<TodoEditSheet>(p.window());
}

QWidget* openPlanningSheet(Program& p, DayPlanContextSource source, const QString& opener)
{
    if (p.shell()->pageSection() != ShellSection::dayPlan) {
        p.f.store->dayPlan().setPlanningContextSource(source);
        showSection(p, ShellSection::dayPlan);
    }
    pressByKeys(shownIn<QAbstractButton>(p.window(), opener));
    return WindowSheetHost::hostFor(QApplication::focusWidget()) ? WindowSheetHost::hostFor(QApplication::focusWidget())->sheet() : nullptr;
}

void setFrameTitle(QWidget* sheet, const QString& title)
{
    if (auto* frame = sheet->findChild<TodoEditorSheetFrame*>())
        frame->titleField()->setText(title);
}

// Commits `text` into `field` as an input method does with Chinese.
void typeInto(QWidget* field, const QString& text)
{
    field->setFocus(Qt::OtherFocusReason);
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QApplication::sendEvent(field, &commit);
}

void typeComposerTitle(QWidget* editor, const QString& title)
{
    QLineEdit* field = static_cast<DayPlanQuickComposer*>(editor)->titleField();
    field->selectAll();
    typeInto(field, title);
}

QString composerTitle(QWidget* editor) { return static_cast<DayPlanQuickComposer*>(editor)->titleField()->text(); }

bool todoSaved(Program& p, const QString& title)
{
    for (const ActionTodo& each : p.file().loadActionTodos())
        if (each.title == title)
            return true;
    return false;
}

const std::vector<HeldArea>& heldAreas()
{
    static const std::vector<HeldArea> table = {
        { "the todo editor", openTodoEditor, true,
            [](QWidget* sheet, const QString& title) { static_cast<TodoEditSheet*>(sheet)->titleField()->setText(title); },
            [](Program& p, const QString& title) {
                for (const ActionTodo& each : p.file().loadActionTodos())
                    if (each.title == title)
                        return true;
                return false;
            } },
        { "the habit editor", [](Program& p) { return openPlanningSheet(p, DayPlanContextSource::habits, QStringLiteral("newHabit")); },
            true, setFrameTitle,
            [](Program& p, const QString& title) {
                for (const ActionTodoRecurrenceDefinition& each : p.file().loadActionTodoRecurrences())
                    if (each.title == title)
                        return true;
                return false;
            } },
        { "the backlog editor",
            [](Program& p) { return openPlanningSheet(p, DayPlanContextSource::backlog, QStringLiteral("addBacklogItem")); },
            true, setFrameTitle,
            [](Program& p, const QString& title) {
                for (const BacklogItem& each : p.file().loadBacklogItems())
                    if (each.title == title)
                        return true;
                return false;
            } },
        { "the new direction sheet",
            [](Program& p) -> QWidget* {
                if (p.shell()->pageSection() != ShellSection::direction)
                    showSection(p, ShellSection::direction);
                auto* page = shownIn<DirectionView>(p.window());
                if (!page)
                    return nullptr;
                pressByKeys(page->addButton());
                return page->newDirectionSheet();
            },
            true, [](QWidget* sheet, const QString& title) { static_cast<NewDirectionSheet*>(sheet)->nameField()->setText(title); },
            [](Program& p, const QString& title) {
                for (const Direction& each : p.f.store->projects().direction().directions)
                    if (each.name == title)
                        return true;
                return false;
            },
            true },
        { "the day plan's todo editor",
            [](Program& p) -> QWidget* {
                showSection(p, ShellSection::dayPlan);
                pressByKeys(namedIn(p.window(), QStringLiteral("新建任务")));
                return shownIn<QWidget>(p.window(), QStringLiteral("dayPlanQuickComposer"));
            },
            false, typeComposerTitle, todoSaved, false, composerTitle },
        { "the weekly todo editor",
            [](Program& p) -> QWidget* {
                // This week's goal for a project: its card on the day plan offers 添加本周行动.
                const auto project = p.f.store->timeline().addProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
                EXPECT_TRUE(project);
                if (!project)
                    return nullptr;
                const QDateTime now = p.f.store->now();
                WeekPlanStore& week = p.f.store->weekPlan();
                EXPECT_TRUE(week.reloadWeekPlan(now, now, p.f.store->calendar()));
                EXPECT_TRUE(week.createWeekPlanGoal(QStringLiteral("Ship the beta"), *project, std::nullopt, std::nullopt, now));
                EXPECT_TRUE(week.setWeekPlanDirection(*project, true, now));
                p.f.store->dayPlan().setPlanningContextSource(DayPlanContextSource::weeklyContext);
                showSection(p, ShellSection::dayPlan);
                pressByKeys(shownIn<QAbstractButton>(p.window(), QStringLiteral("weeklyGoalAdd")));
                return shownIn<DayPlanWeeklyTodoComposer>(p.window());
            },
            false,
            [](QWidget* editor, const QString& title) {
                QPlainTextEdit* field = static_cast<DayPlanWeeklyTodoComposer*>(editor)->titleField();
                field->selectAll();
                typeInto(field, title);
            },
            todoSaved,
            false, [](QWidget* editor) { return static_cast<DayPlanWeeklyTodoComposer*>(editor)->titleField()->toPlainText(); } },
        { "the day reminder's editor",
            [](Program& p) -> QWidget* {
                showSection(p, ShellSection::dayPlan);
                pressByKeys(namedIn(p.window(), QStringLiteral("编辑每日提醒")));
                return shownIn<QWidget>(p.window(), QStringLiteral("dayPlanReminderPanel"));
            },
            false,
            [](QWidget* editor, const QString& text) {
                auto* field = editor->findChild<QTextEdit*>();
                ASSERT_NE(field, nullptr);
                typeInto(field, text);
            },
            [](Program& p, const QString& text) {
                return DayPlanSelfReminderPreference::dailyReminder(p.f.store->userDefaults()).contains(text);
            },
            false, [](QWidget* editor) { return editor->findChild<QTextEdit*>()->toPlainText(); } },
        { "the close's todo editor",
            [](Program& p) -> QWidget* {
                showSection(p, ShellSection::zedeRivi);
                pressByKeys(namedIn(p.window(), QStringLiteral("收好今天")));
                EXPECT_TRUE(QTest::qWaitFor([&] { return p.shell()->pageSection() == ShellSection::dailyShutdown; }));
                settleShell();
                pressByKeys(namedIn(p.window(), QStringLiteral("新建明天的核心任务")));
                return shownIn<QWidget>(p.window(), QStringLiteral("dayPlanQuickComposer"));
            },
            false, typeComposerTitle, todoSaved, false, composerTitle },
        { "the drawer's todo editor",
            [](Program& p) -> QWidget* {
                const auto created = p.f.store->dayPlan().createActionTodo(QStringLiteral("回复客户邮件"), std::nullopt,
                    std::nullopt, ActionTodoBucket::today, std::nullopt, p.f.store->now(), p.f.store->calendar());
                EXPECT_TRUE(created);
                if (!created)
                    return nullptr;
                showSection(p, ShellSection::zedeRivi);
                auto* drawer = shownIn<DetailDrawerView>(p.window());
                if (!drawer)
                    return nullptr;
                for (const ActionTodo& todo : p.f.store->dayPlan().actionTodos())
                    if (todo.id == created->id)
                        drawer->openContextTodoEditor(todo);
                return shownIn<QWidget>(p.window(), QStringLiteral("todoComposer"));
            },
            false, typeComposerTitle, todoSaved, false, composerTitle },
    };
    return table;
}

} // namespace

namespace {

bool isMultiLineText(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// Tab from the last control comes round to the first, and Backtab from the first to the last,
// without the keyboard ever leaving the sheet for the sidebar or the page under the scrim.
TEST(ShellSheetsTest, TabAndBacktabGoRoundInsideASheetOrAnEditorOverItsScrim)
{
    for (const HeldArea& row : heldAreas()) [&] {
        SCOPED_TRACE(row.name);
        Program p;
        const QPointer<QWidget> area = row.open(p);
        ASSERT_TRUE(area) << "it did not open";
        const std::vector<QWidget*> stops = stopsIn(area);
        ASSERT_GE(stops.size(), 2U);
        for (const bool forward : { true, false }) {
            QWidget* start = forward ? stops.back() : stops.front();
            start->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return start->hasFocus(); }));
            // Once round and one more.
            for (std::size_t step = 0; step <= stops.size(); ++step) {
                QTest::keyClick(QApplication::focusWidget(), forward ? Qt::Key_Tab : Qt::Key_Backtab);
                QWidget* now = QApplication::focusWidget();
                ASSERT_TRUE(area && now && area->isAncestorOf(now))
                    << (forward ? "Tab" : "Backtab") << " left it for " << nameOf(now).toStdString();
                if (step == 0)
                    EXPECT_EQ(now, forward ? stops.front() : stops.back()) << "it did not go round";
            }
        }
    }();
}

// While a sheet or an editor over its page's scrim is open, the rest of the window takes
// neither clicks nor keys: a click on a sidebar entry (the sheet's scrim covers it; an editor
// leaves it drawn beside its scrim) or the insights chord changes no page and leaves it open with
// what was typed, unsaved.
TEST(ShellSheetsTest, AClickOnTheSidebarChangesNothingWhileASheetIsOpen)
{
    for (const HeldArea& row : heldAreas()) [&] {
        SCOPED_TRACE(row.name);
        Program p;
        const QPointer<QWidget> sheet = row.open(p);
        ASSERT_TRUE(sheet) << "it did not open";
        if (row.title)
            row.title(sheet, QStringLiteral("还在写"));
        const ShellSection before = p.shell()->pageSection();
        QAbstractButton* entry = nullptr;
        for (auto* b : p.shell()->sidebar()->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text() == QStringLiteral("记录"))
                entry = b;
        ASSERT_NE(entry, nullptr) << "no sidebar entry 记录";
        // As the display delivers them: to whatever lies under the pointer in the window, to
        // the window that has the keyboard.
        const QPoint at = entry->mapTo(p.window(), entry->rect().center());
        QTest::mouseClick(p.window()->windowHandle(), Qt::LeftButton, {}, at);
        settleShell();
        EXPECT_EQ(p.shell()->pageSection(), before) << "a click on 记录 changed the page";
        QTest::keyClick(p.window()->windowHandle(), Qt::Key_I, Qt::ControlModifier);
        settleShell();
        EXPECT_EQ(p.shell()->pageSection(), before) << "the insights chord changed the page";
        ASSERT_TRUE(sheet && sheet->isVisible()) << "it closed";
        // A press begun on one of its buttons ends there wherever it is let go: the button
        // comes up (it is not left held down), and nothing beneath is clicked.
        QAbstractButton* own = nullptr;
        for (QWidget* stop : stopsIn(sheet))
            if (auto* b = qobject_cast<QAbstractButton*>(stop); b && b->isEnabled())
                own = b;
        ASSERT_NE(own, nullptr) << "no button of its own";
        QTest::mousePress(p.window()->windowHandle(), Qt::LeftButton, {}, own->mapTo(p.window(), own->rect().center()));
        ASSERT_TRUE(own->isDown()) << "the press did not reach it";
        QTest::mouseRelease(p.window()->windowHandle(), Qt::LeftButton, {}, at);
        settleShell();
        EXPECT_FALSE(own->isDown()) << nameOf(own).toStdString() << " stays held down";
        EXPECT_EQ(p.shell()->pageSection(), before) << "the release clicked 记录";
        ASSERT_TRUE(sheet && sheet->isVisible()) << "it closed";
        if (!row.coversWindow) {
            // Where the keyboard got out of the editor (its control went away), a key brings it back in.
            entry->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(p.window()->windowHandle(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            EXPECT_TRUE(now && sheet->isAncestorOf(now)) << "Tab went to " << nameOf(now).toStdString();
        }
        if (row.typed)
            EXPECT_TRUE(row.typed(sheet).contains(QStringLiteral("还在写"))) << "what was typed is gone";
        if (row.saved)
            EXPECT_FALSE(row.saved(p, QStringLiteral("还在写")));
        // Closed, it gives the window back at once.
        if (row.coversWindow)
            WindowSheetHost::dismiss(sheet);
        else
            QTest::keyClick(p.window()->windowHandle(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible() || sheet->property("leaving").toBool(); }))
            << "Escape did not close it";
        QTest::mouseClick(p.window()->windowHandle(), Qt::LeftButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.shell()->pageSection() == ShellSection::records; }))
            << "the sidebar takes no click once it closed";
    }();
}

// Return is the sheet's default action whichever of its controls has the keyboard (a note of
// several lines keeps Return for its new line); the new direction sheet creates only from its
// name field.
TEST(ShellSheetsTest, ReturnOnAnyControlOfASheetIsItsDefaultAction)
{
    for (const HeldArea& row : heldAreas()) [&] {
        if (!row.title || !row.coversWindow)
            return;
        SCOPED_TRACE(row.name);
        Program p;
        std::size_t count = 0;
        {
            const QPointer<QWidget> sheet = row.open(p);
            ASSERT_TRUE(sheet);
            count = stopsIn(sheet).size();
            WindowSheetHost::dismiss(sheet);
            settleShell();
        }
        for (std::size_t i = 0; i < count; ++i) {
            const QPointer<QWidget> sheet = row.open(p);
            ASSERT_TRUE(sheet);
            const std::vector<QWidget*> stops = stopsIn(sheet);
            ASSERT_LT(i, stops.size());
            QWidget* control = stops[i];
            if (isMultiLineText(control) || isMultiLineText(control->parentWidget())) {
                WindowSheetHost::dismiss(sheet);
                settleShell();
                continue;
            }
            const QString title = QStringLiteral("第%1项").arg(i + 1);
            row.title(sheet, title);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }));
            // The control goes with the sheet it saves.
            const bool nameField = qobject_cast<QLineEdit*>(control) != nullptr;
            const std::string name = nameOf(control).toStdString();
            QTest::keyClick(control, Qt::Key_Return);
            settleShell();
            if (row.onlyTheNameSaves && !nameField) {
                EXPECT_FALSE(row.saved(p, title)) << "Return on " << name << " created it";
            } else {
                EXPECT_TRUE(row.saved(p, title)) << "Return on " << name << " saved nothing";
            }
            if (QApplication::activePopupWidget())
                QApplication::activePopupWidget()->close();
            if (sheet)
                WindowSheetHost::dismiss(sheet);
            settleShell();
        }
    }();
}

} // namespace
