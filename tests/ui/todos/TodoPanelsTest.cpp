#include "ui/drawer/DrawerScreenshotSupport.h"
#include "ui/FocusRingPixels.h"
#include "ui/drawer/DrawerStoreFixture.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "ui/drawer/DrawerRootPanels.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/todos/BacklogEditorSheet.h"
#include "ui/todos/BacklogPanel.h"
#include "ui/todos/HabitEditorSheet.h"
#include "ui/todos/HabitPanel.h"
#include "ui/todos/TodoControls.h"
#include "ui/todos/TodoDrawerPanel.h"
#include "ui/todos/TodoEditSheet.h"
#include "ui/style/AppColor.h"
#include "ui/controls/FocusRing.h"

#include <QAccessible>
#include <cmath>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Schedule = ActionTodoRecurrenceSchedule;
namespace P = TodoPanelsPresentation;

// The panels in a window over a real store and database file: Thursday 5 March 2026,
// 10:00 in Shanghai.
class TodoPanelsTest : public ::testing::Test, public DrawerStoreFixture {
public:
    void SetUp() override
    {
        DrawerScreenshotSupport::prepareApplication();
        store = makeStore();
        window = std::make_unique<QWidget>();
        window->resize(1100, 860);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
    }
    template <typename Panel> Panel* show()
    {
        auto* panel = new Panel(*store, window.get());
        panel->setFixedWidth(380);
        window->layout()->addWidget(panel);
        window->show();
        settle();
        return panel;
    }
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(5);
        }
    }
    template <typename T> static std::vector<T*> visible(QWidget* root, const QString& name = {})
    {
        std::vector<T*> result;
        for (T* w : root->findChildren<T*>(name))
            if (w->isVisibleTo(root))
                result.push_back(w);
        return result;
    }
    static QStringList texts(QWidget* root)
    {
        QStringList result;
        for (QLabel* label : visible<QLabel>(root))
            result << label->text();
        for (QAbstractButton* button : visible<QAbstractButton>(root))
            result << (button->text().isEmpty() ? button->accessibleName() : button->text());
        return result;
    }
    static bool showsText(QWidget* root, const QString& text) { return texts(root).contains(text); }
    template <typename Sheet> Sheet* openSheet() const
    {
        for (auto* host : window->findChildren<WindowSheetHost*>()) {
            if (auto* sheet = qobject_cast<Sheet*>(host->sheet()); sheet && !host->isHidden())
                return sheet;
        }
        return nullptr;
    }
    template <typename Sheet> int openSheets() const
    {
        int count = 0;
        for (auto* host : window->findChildren<WindowSheetHost*>())
            count += qobject_cast<Sheet*>(host->sheet()) && !host->isHidden() ? 1 : 0;
        return count;
    }
    static void click(QAbstractButton* button)
    {
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        settle();
    }
    static QAction* action(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }
    ActionTodo find(const QUuid& id) const
    {
        for (const auto& t : store->dayPlan().actionTodos())
            if (t.id == id)
                return t;
        throw std::runtime_error("missing todo");
    }
    QUuid todo(const QString& title, ActionTodoBucket bucket = ActionTodoBucket::today)
    {
        return store->dayPlan().createActionTodo(title, std::nullopt, std::nullopt, bucket, std::nullopt, now, calendar())->id;
    }
    void sql(const QString& script)
    {
        LocalSQLiteDatabase database(databasePath(), SQLiteOpenMode::readWrite, nullptr);
        database.executeBatch(script);
    }
    void breakInserts(const QString& table)
    {
        sql(QStringLiteral("CREATE TRIGGER broken_%1 BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'disk is full');"
                           " END; CREATE TRIGGER broken_update_%1 BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT,"
                           " 'disk is full'); END;")
                .arg(table));
    }
    void mend(const QString& table)
    {
        sql(QStringLiteral("DROP TRIGGER broken_%1; DROP TRIGGER broken_update_%1;").arg(table));
    }

    std::unique_ptr<AppStore> store;
    std::unique_ptr<QWidget> window;
};

TEST_F(TodoPanelsTest, TheDrawerSourcesAreThePanels)
{
    for (auto [source, name] : { std::pair { DayPlanContextSource::todos, "todoDrawerPanel" },
             std::pair { DayPlanContextSource::habits, "habitPanel" },
             std::pair { DayPlanContextSource::backlog, "backlogPanel" } }) {
        std::unique_ptr<QWidget> panel(DrawerRootPanels::make(*store, source, nullptr));
        EXPECT_EQ(panel->objectName(), QString::fromLatin1(name));
    }
}

TEST_F(TodoPanelsTest, TodoPanelCompletesRestoresAndEditsThroughTheStore)
{
    auto* panel = show<TodoDrawerPanel>();
    EXPECT_TRUE(showsText(panel, QStringLiteral("今天还没有待办")));
    EXPECT_TRUE(showsText(panel, QStringLiteral("本周还没有待办")));
    EXPECT_TRUE(visible<QAbstractButton>(panel, QStringLiteral("processedToggle")).empty());

    const QUuid first = todo(QStringLiteral("写周报"));
    todo(QStringLiteral("本周计划"), ActionTodoBucket::thisWeek);
    const auto habit = store->dayPlan().createActionTodo(QStringLiteral("游泳"), std::nullopt, std::nullopt,
        ActionTodoBucket::today, Schedule::onWeekdays({ 2, 5 }), now.addSecs(60), calendar());
    ASSERT_EQ(habit->kind, DayPlanStore::CreatedActionTodo::Kind::todo);
    settle();
    EXPECT_TRUE(showsText(panel, QStringLiteral("周一、周四")));
    auto completes = visible<QAbstractButton>(panel, QStringLiteral("completeTodo"));
    ASSERT_EQ(completes.size(), 3U);
    click(completes[0]);
    EXPECT_EQ(find(first).state, ActionTodoState::completed);
    auto toggles = visible<QAbstractButton>(panel, QStringLiteral("processedToggle"));
    ASSERT_EQ(toggles.size(), 1U);
    EXPECT_EQ(toggles[0]->text(), QStringLiteral("已处理 1"));
    {
        // The disclosure is its chevron and label alone: the keyboard's ring lies outside it.
        auto* toggle = qobject_cast<ShellButton*>(toggles[0]);
        ASSERT_NE(toggle, nullptr);
        const QFont label = toggle->look().font;
        EXPECT_EQ(toggle->size(), QSize(toggle->look().iconSize + toggle->look().spacing
                + int(std::ceil(QFontMetricsF(label).horizontalAdvance(toggle->text()))),
            QFontMetrics(label).height()));
    }
    EXPECT_TRUE(visible<QWidget>(panel, QStringLiteral("processedRow")).empty());
    click(toggles[0]);
    ASSERT_EQ(visible<QWidget>(panel, QStringLiteral("processedRow")).size(), 1U);
    auto* icon = visible<QLabel>(panel, QStringLiteral("processedIcon")).at(0);
    EXPECT_EQ(icon->property("symbol").toString(), QStringLiteral("checkmark.circle.fill"));
    auto* struck = visible<QWidget>(panel, QStringLiteral("processedRow")).at(0)->findChild<QLabel*>(QStringLiteral("todoTitle"));
    ASSERT_NE(struck, nullptr);
    EXPECT_TRUE(struck->property("struck").toBool()) << "a completed todo's title is struck through";

    click(visible<QAbstractButton>(panel, QStringLiteral("editTodo")).at(0));
    auto* sheet = openSheet<TodoEditSheet>();
    ASSERT_TRUE(sheet);
    // Opening the same todo again keeps the one sheet.
    panel->editTodo(find(first));
    settle();
    EXPECT_EQ(openSheets<TodoEditSheet>(), 1);
    sheet->titleField()->setText(QStringLiteral("写完周报"));
    click(sheet->saveButton());
    EXPECT_EQ(find(first).title, QStringLiteral("写完周报"));
    EXPECT_FALSE(openSheet<TodoEditSheet>());

    click(visible<QAbstractButton>(panel, QStringLiteral("restoreTodo")).at(0));
    EXPECT_EQ(find(first).state, ActionTodoState::open);
    EXPECT_TRUE(visible<QAbstractButton>(panel, QStringLiteral("processedToggle")).empty());
}

// An open row offers its completion alone; its todo is edited once it is processed.
TEST_F(TodoPanelsTest, AnOpenRowOnlyCompletesAndIsEditedOnceProcessed)
{
    auto* panel = show<TodoDrawerPanel>();
    const QUuid today = todo(QStringLiteral("写周报"));
    todo(QStringLiteral("本周计划"), ActionTodoBucket::thisWeek);
    settle();
    const auto rows = visible<QWidget>(panel, QStringLiteral("todoRow"));
    ASSERT_EQ(rows.size(), 2U);
    if (const QString out = qEnvironmentVariable("PALLAMO_SCREENSHOT_DIR"); !out.isEmpty())
        panel->grab().save(out + QStringLiteral("/todo-drawer-open-rows.png"));
    for (QWidget* row : rows) {
        QStringList buttons;
        for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(row))
                buttons << button->objectName();
        EXPECT_EQ(buttons, QStringList { QStringLiteral("completeTodo") });
    }
    EXPECT_TRUE(visible<QAbstractButton>(panel, QStringLiteral("editTodo")).empty());

    click(visible<QAbstractButton>(panel, QStringLiteral("completeTodo")).at(0));
    click(visible<QAbstractButton>(panel, QStringLiteral("processedToggle")).at(0));
    click(visible<QAbstractButton>(panel, QStringLiteral("editTodo")).at(0));
    auto* sheet = openSheet<TodoEditSheet>();
    ASSERT_TRUE(sheet);
    sheet->noteField()->setText(QStringLiteral("周五前交"));
    click(sheet->saveButton());
    const auto stored = openRepository()->loadActionTodos();
    const auto it = std::find_if(stored.begin(), stored.end(), [&](const ActionTodo& t) { return t.id == today; });
    ASSERT_NE(it, stored.end());
    EXPECT_EQ(it->note, QStringLiteral("周五前交"));
}

// The edit sheet's project and repetition menus show the keyboard's ring when Tab brings the
// keyboard to them, and none after a mouse press; their symbols are drawn at the body size, 13.
TEST_F(TodoPanelsTest, TheEditSheetsMenusShowTheKeyboardsRingNotTheMouses)
{
    window->show();
    auto* sheet = new TodoEditSheet(find(todo(QStringLiteral("读书"))), store->dayPlan(), store->timeline());
    WindowSheetHost::present(window.get(), sheet);
    settle();
    const auto ringPixels = [&](QWidget* menu) {
        settle();
        return focusRingPixels(menu);
    };
    for (QToolButton* menu : { static_cast<QToolButton*>(sheet->projectMenu()), static_cast<QToolButton*>(sheet->recurrenceMenu()) }) {
        SCOPED_TRACE(menu->objectName().toStdString());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->iconSize(), QSize(13, 13));
        EXPECT_TRUE(menu->focusPolicy() & Qt::TabFocus);
        menu->clearFocus();
        EXPECT_EQ(ringPixels(menu), 0);
        menu->setFocus(Qt::TabFocusReason);
        EXPECT_GE(ringPixels(menu), menu->width()) << "no ring for the keyboard";
        // After the mouse (a press on the sheet; one on the menu would open it), none.
        menu->clearFocus();
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(4, 4));
        menu->setFocus(Qt::MouseFocusReason);
        EXPECT_EQ(ringPixels(menu), 0) << "a ring after the mouse";
        QTest::keyClick(window.get(), Qt::Key_F13);
    }
}

TEST_F(TodoPanelsTest, EditSheetMakesATodoRecurringAndSavesOccurrencesForTodayOrOnwards)
{
    window->show();
    const QUuid plain = todo(QStringLiteral("读书"));
    auto* sheet = new TodoEditSheet(find(plain), store->dayPlan(), store->timeline());
    WindowSheetHost::present(window.get(), sheet);
    settle();
    ASSERT_TRUE(sheet->recurrenceMenu());
    EXPECT_FALSE(sheet->markers());
    // The repetition menu: daily, then Friday alone.
    QMenu* menu = sheet->recurrenceMenu()->menu();
    action(menu, QStringLiteral("每天"))->trigger();
    action(menu, QStringLiteral("周五"))->trigger();
    settle();
    EXPECT_EQ(sheet->recurrenceMenu()->schedule(), Schedule::onWeekdays({ 6 }));
    EXPECT_EQ(sheet->recurrenceMenu()->toolTip(), QStringLiteral("周五"));
    action(menu, QStringLiteral("周四"))->trigger();
    settle();
    click(sheet->saveButton());
    const ActionTodo made = find(plain);
    ASSERT_TRUE(made.recurrence);
    EXPECT_EQ(made.recurrence->schedule, Schedule::onWeekdays({ 5, 6 }));
    ASSERT_EQ(store->dayPlan().actionTodoRecurrences().size(), 1U);
    const QUuid definitionID = store->dayPlan().actionTodoRecurrences()[0].id;

    // Reopened, it is recurring: markers and the three recurring buttons.
    auto* again = new TodoEditSheet(made, store->dayPlan(), store->timeline());
    WindowSheetHost::present(window.get(), again);
    settle();
    ASSERT_TRUE(again->markers());
    EXPECT_EQ(again->markers()->markers().size(), 1U);
    EXPECT_TRUE(again->findChild<QAbstractButton*>(QStringLiteral("saveTodayOnly")));
    EXPECT_EQ(again->saveButton()->text(), QStringLiteral("保存今天及之后"));
    again->titleField()->setText(QStringLiteral("读小说"));
    click(again->findChild<QAbstractButton*>(QStringLiteral("saveTodayOnly")));
    EXPECT_EQ(find(plain).title, QStringLiteral("读小说"));
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences()[0].title, QStringLiteral("读书"));

    auto* onwards = new TodoEditSheet(find(plain), store->dayPlan(), store->timeline());
    WindowSheetHost::present(window.get(), onwards);
    settle();
    click(onwards->saveButton());
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences()[0].title, QStringLiteral("读小说"));
    EXPECT_FALSE(store->dayPlan().actionTodoRecurrences()[0].endedAfter);

    // A refused write keeps the sheet open with what was typed.
    auto* failing = new TodoEditSheet(find(plain), store->dayPlan(), store->timeline());
    WindowSheetHost::present(window.get(), failing);
    settle();
    breakInserts(QStringLiteral("action_todos"));
    failing->titleField()->setText(QStringLiteral("lost?"));
    click(failing->saveButton());
    EXPECT_EQ(openSheet<TodoEditSheet>(), failing);
    EXPECT_EQ(failing->titleField()->text(), QStringLiteral("lost?"));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    mend(QStringLiteral("action_todos"));
    click(failing->findChild<QAbstractButton*>(QStringLiteral("endRecurrence")));
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences()[0].endedAfter,
        ActionFeedbackCalendar::dayKey(now, calendar()));
    EXPECT_EQ(find(plain).title, QStringLiteral("读小说"));
    EXPECT_FALSE(openSheet<TodoEditSheet>());
    (void)definitionID;
}

TEST_F(TodoPanelsTest, ProjectMenuAndPickerOfferOnlyUnarchivedProjects)
{
    window->show();
    const auto alpha = store->timeline().addProject(QStringLiteral("Alpha"), ThemeColorToken::focus);
    ASSERT_TRUE(alpha);
    ProjectMenu menu(store->timeline(), std::nullopt, window.get());
    menu.menu()->aboutToShow();
    QStringList titles;
    for (QAction* a : menu.menu()->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList { QStringLiteral("未设置"), QStringLiteral("Alpha") }));
    action(menu.menu(), QStringLiteral("Alpha"))->trigger();
    EXPECT_EQ(menu.projectID(), alpha);
    action(menu.menu(), QStringLiteral("未设置"))->trigger();
    EXPECT_FALSE(menu.projectID());

    auto* picker = new ThemeProjectPicker(store->timeline(), std::nullopt, window.get());
    window->layout()->addWidget(picker);
    settle();
    EXPECT_EQ(picker->label(), QStringLiteral("未分配"));
    click(picker);
    ASSERT_TRUE(picker->isChoosing());
    // The popover hangs below the button, its arrow on the button's bottom edge.
    EXPECT_GT(picker->popover()->geometry().top(), picker->mapToGlobal(QPoint(0, picker->height())).y() - 1);
    const auto rows = picker->popover()->findChildren<QAbstractButton*>();
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0]->text(), QStringLiteral("未分配"));
    click(rows[1]);
    EXPECT_FALSE(picker->isChoosing());
    EXPECT_EQ(picker->projectID(), alpha);
    EXPECT_EQ(picker->label(), QStringLiteral("Alpha"));
}

TEST_F(TodoPanelsTest, HabitPanelCreatesTogglesEditsAndEndsHabits)
{
    auto* panel = show<HabitPanel>();
    EXPECT_TRUE(showsText(panel, QStringLiteral("还没有习惯")));
    EXPECT_GE(visible<QWidget>(panel, QStringLiteral("habitEmptyState")).at(0)->height(), 144);

    {
        // A plain button is its symbol and label alone: the keyboard's ring lies outside it.
        auto* add = qobject_cast<ShellButton*>(visible<QAbstractButton>(panel, QStringLiteral("newHabit")).at(0));
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->height(), QFontMetrics(add->look().font).height());
    }
    click(visible<QAbstractButton>(panel, QStringLiteral("newHabit")).at(0));
    auto* editor = openSheet<HabitEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->projectPicker()->label(), QStringLiteral("未分配"));
    EXPECT_FALSE(editor->frame()->saveButton()->isEnabled());
    panel->openEditor({});
    settle();
    EXPECT_EQ(openSheets<HabitEditorSheet>(), 1);
    editor->frame()->titleField()->setText(QStringLiteral("  晨跑 "));
    EXPECT_TRUE(editor->frame()->saveButton()->isEnabled());
    click(editor->findChild<QAbstractButton*>(QStringLiteral("scheduleWeekdays")));
    EXPECT_FALSE(editor->frame()->saveButton()->isEnabled());
    click(editor->weekdayButton(5)); // Thursday, today
    click(editor->weekdayButton(2));
    EXPECT_TRUE(editor->frame()->saveButton()->isEnabled());
    click(editor->frame()->saveButton());
    EXPECT_FALSE(openSheet<HabitEditorSheet>());
    ASSERT_EQ(store->dayPlan().actionTodoRecurrences().size(), 1U);
    const auto definition = store->dayPlan().actionTodoRecurrences()[0];
    EXPECT_EQ(definition.title, QStringLiteral("晨跑"));
    EXPECT_EQ(definition.schedule, Schedule::onWeekdays({ 2, 5 }));

    settle();
    auto* status = visible<QAbstractButton>(panel, QStringLiteral("habitTodayStatus")).at(0);
    EXPECT_EQ(status->text(), QStringLiteral("今天 · 未标记"));
    click(status);
    EXPECT_EQ(store->dayPlan().actionTodoOccurrence(definition.id, now, calendar())->state, ActionTodoState::completed);
    EXPECT_FALSE(openSheet<HabitEditorSheet>()); // the status button does not open the editor
    status = visible<QAbstractButton>(panel, QStringLiteral("habitTodayStatus")).at(0);
    EXPECT_EQ(status->text(), QStringLiteral("今天 · 已完成"));
    EXPECT_EQ(visible<QLabel>(panel, QStringLiteral("occurrenceMarker")).size(), 1U);

    // A click on the card edits it; ending asks first, in the window.
    QWidget* card = visible<QWidget>(panel, QStringLiteral("habitCard")).at(0);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2, card->height() - 12));
    settle();
    editor = openSheet<HabitEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->target().id(), Json::uuidText(definition.id));
    EXPECT_TRUE(editor->usesSelectedWeekdays());
    EXPECT_TRUE(editor->weekdayButton(2)->isChecked());
    click(editor->findChild<QAbstractButton*>(QStringLiteral("endHabit")));
    QWidget* confirmation = window->findChild<QWidget*>(QStringLiteral("todoConfirmation"));
    ASSERT_TRUE(confirmation);
    EXPECT_TRUE(showsText(confirmation, QStringLiteral("结束这个习惯？")));
    click(confirmation->findChild<QAbstractButton*>(QStringLiteral("confirmDestructive")));
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences()[0].endedAfter, ActionFeedbackCalendar::dayKey(now, calendar()));
    settle();
    EXPECT_TRUE(showsText(panel, QStringLiteral("还没有习惯")));
}

TEST_F(TodoPanelsTest, AHabitCardIsANamedButtonThatTabReachesAndTheKeysOpen)
{
    const auto habit = store->dayPlan().createActionTodoRecurrence(
        QStringLiteral("晨跑"), std::nullopt, std::nullopt, Schedule::daily(), now, calendar());
    ASSERT_TRUE(habit);
    auto* panel = show<HabitPanel>();
    QWidget* card = visible<QWidget>(panel, QStringLiteral("habitCard")).at(0);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Button);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("晨跑"));
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("打开编辑"));
    EXPECT_TRUE(card->focusPolicy() & Qt::TabFocus);

    // Tab from the panel's first stop reaches the card; each key opens the editor.
    QWidget* first = visible<QAbstractButton>(panel, QStringLiteral("newHabit")).at(0);
    first->setFocus(Qt::TabFocusReason);
    window->activateWindow();
    for (int i = 0; i < 4 && QApplication::focusWidget() != card; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), card);
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter }) {
        QTest::keyClick(card, key);
        settle();
        auto* editor = openSheet<HabitEditorSheet>();
        ASSERT_TRUE(editor) << key;
        EXPECT_EQ(editor->target().id(), Json::uuidText(*habit));
        editor->frame()->titleField()->setText(QStringLiteral("晨跑 5 公里"));
        click(editor->frame()->saveButton());
        card = visible<QWidget>(panel, QStringLiteral("habitCard")).at(0);
        card->setFocus(Qt::TabFocusReason);
    }
    // The edit from the keyboard is stored: a store over the same file reads it.
    window.reset();
    store = makeStore();
    ASSERT_EQ(store->dayPlan().actionTodoRecurrences().size(), 1U);
    EXPECT_EQ(store->dayPlan().actionTodoRecurrences()[0].title, QStringLiteral("晨跑 5 公里"));
}

TEST_F(TodoPanelsTest, AHabitThatCannotBeWrittenKeepsTheSheetOpen)
{
    auto* panel = show<HabitPanel>();
    auto* editor = static_cast<HabitEditorSheet*>(panel->openEditor({}));
    settle();
    breakInserts(QStringLiteral("action_todo_recurrences"));
    editor->frame()->titleField()->setText(QStringLiteral("冥想"));
    editor->frame()->noteField()->setText(QStringLiteral("十分钟"));
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(openSheet<HabitEditorSheet>(), editor);
    EXPECT_EQ(editor->frame()->noteField()->text(), QStringLiteral("十分钟"));
    EXPECT_TRUE(store->dayPlan().actionTodoRecurrences().empty());
    mend(QStringLiteral("action_todo_recurrences"));
    EXPECT_TRUE(editor->save());
}

TEST_F(TodoPanelsTest, BacklogPanelAddsMovesPromotesDropsAndRestores)
{
    auto* panel = show<BacklogPanel>();
    EXPECT_TRUE(showsText(panel, QStringLiteral("0 个候选")));
    EXPECT_TRUE(showsText(panel, QStringLiteral("还没有留到以后的事")));

    click(visible<QAbstractButton>(panel, QStringLiteral("addBacklogItem")).at(0));
    auto* editor = openSheet<BacklogEditorSheet>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->bucketButton()->label(), QStringLiteral("某天"));
    EXPECT_EQ(editor->frame()->saveButton()->toolTip(), QStringLiteral("添加"));
    editor->frame()->titleField()->setText(QStringLiteral("学钢琴"));
    click(editor->bucketButton());
    ASSERT_TRUE(editor->bucketButton()->isChoosing());
    click(editor->bucketButton()->popover()->findChildren<QAbstractButton*>().at(1)); // 下个月
    EXPECT_EQ(editor->bucketButton()->label(), QStringLiteral("下个月"));
    // Return in the title is the default action, and it saves once.
    QTest::keyClick(editor->frame()->titleField(), Qt::Key_Return);
    settle();
    EXPECT_FALSE(openSheet<BacklogEditorSheet>());
    ASSERT_EQ(store->dayPlan().backlogItems().size(), 1U);
    const BacklogItem item = store->dayPlan().backlogItems()[0];
    EXPECT_EQ(item.bucket, BacklogBucket::nextMonth);
    EXPECT_TRUE(showsText(panel, QStringLiteral("1 个候选")));

    QMenu* menu = panel->rowMenu(item.id);
    ASSERT_TRUE(menu);
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    EXPECT_EQ(entries, (QStringList { QStringLiteral("移到今天"), QStringLiteral("移到本周"), QStringLiteral("移动到这个月"),
                           QStringLiteral("移动到某天"), QStringLiteral("编辑"), QStringLiteral("丢弃") }));
    action(menu, QStringLiteral("移动到这个月"))->trigger();
    settle();
    EXPECT_EQ(store->dayPlan().backlogItems()[0].bucket, BacklogBucket::thisMonth);

    action(panel->rowMenu(item.id), QStringLiteral("丢弃"))->trigger();
    settle();
    EXPECT_TRUE(showsText(panel, QStringLiteral("0 个候选")));
    auto* toggle = visible<QAbstractButton>(panel, QStringLiteral("droppedToggle")).at(0);
    EXPECT_EQ(toggle->text(), QStringLiteral("已丢弃 1"));
    click(toggle);
    click(visible<QAbstractButton>(panel, QStringLiteral("restoreBacklogItem")).at(0));
    EXPECT_EQ(store->dayPlan().backlogItems()[0].state, BacklogItemState::open);

    action(panel->rowMenu(item.id), QStringLiteral("移到本周"))->trigger();
    settle();
    EXPECT_TRUE(store->dayPlan().backlogItems().empty());
    EXPECT_EQ(store->dayPlan().actionTodos().back().title, QStringLiteral("学钢琴"));
    EXPECT_EQ(store->dayPlan().actionTodos().back().address,
        ActionTodoAddress::week(ActionFeedbackCalendar::weekKey(now, calendar())));
}

// The row's menu button has no background at rest and the track under the pointer.
TEST_F(TodoPanelsTest, BacklogRowMenuShowsTheTrackOnlyUnderThePointer)
{
    auto* panel = show<BacklogPanel>();
    ASSERT_TRUE(store->dayPlan().createBacklogItem(
        QStringLiteral("学钢琴"), QString(), std::nullopt, BacklogBucket::someday, now));
    settle();
    const auto menus = visible<QAbstractButton>(panel, QStringLiteral("backlogMenu"));
    ASSERT_EQ(menus.size(), 1U);
    QAbstractButton* menu = menus[0];
    // Left of the centred symbol, inside the rounded corners.
    const QPoint probe(5, menu->height() / 2);
    const auto pixel = [&] { return menu->grab().toImage().pixelColor(probe * menu->devicePixelRatioF()); };
    QTest::mouseMove(window.get(), QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->underMouse(); }));
    EXPECT_NE(pixel(), AppColor::controlTrack());
    QTest::mouseMove(menu, menu->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->underMouse(); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pixel() == AppColor::controlTrack(); })) << pixel().name().toStdString();
}

TEST_F(TodoPanelsTest, BacklogEditorKeepsWhatWasTypedWhenTheWriteFails)
{
    auto* panel = show<BacklogPanel>();
    auto* editor = static_cast<BacklogEditorSheet*>(panel->openEditor({}));
    settle();
    breakInserts(QStringLiteral("backlog_items"));
    editor->frame()->titleField()->setText(QStringLiteral("旅行"));
    click(editor->frame()->saveButton());
    EXPECT_EQ(openSheet<BacklogEditorSheet>(), editor);
    EXPECT_EQ(editor->frame()->titleField()->text(), QStringLiteral("旅行"));
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    mend(QStringLiteral("backlog_items"));
    click(editor->frame()->saveButton());
    EXPECT_EQ(store->dayPlan().backlogItems().size(), 1U);
}

// An edit emptied of its title and saved anyway leaves the record as it was and closes the
// sheet; a new later-list entry without a title keeps its sheet open.
TEST_F(TodoPanelsTest, AnEditSavedWithABlankTitleClosesAndChangesNothing)
{
    window->show();
    const QUuid reading = todo(QStringLiteral("读书"));
    const auto made = store->dayPlan().makeActionTodoRecurring(
        reading, Schedule::daily(), now, calendar());
    ASSERT_TRUE(made);
    auto* sheet = new TodoEditSheet(find(reading), store->dayPlan(), store->timeline());
    WindowSheetHost::present(window.get(), sheet);
    settle();
    sheet->titleField()->setText(QStringLiteral("   "));
    click(sheet->findChild<QAbstractButton*>(QStringLiteral("saveTodayOnly")));
    EXPECT_FALSE(openSheet<TodoEditSheet>());
    EXPECT_EQ(find(reading).title, QStringLiteral("读书"));

    auto* panel = show<BacklogPanel>();
    const auto id = store->dayPlan().createBacklogItem(QStringLiteral("学钢琴"), QString(), std::nullopt,
        BacklogBucket::someday, now);
    ASSERT_TRUE(id);
    settle();
    for (const bool editing : { true, false }) {
        P::BacklogEditorTarget target;
        if (editing)
            target.item = store->dayPlan().backlogItems().at(0);
        auto* editor = static_cast<BacklogEditorSheet*>(panel->openEditor(target));
        settle();
        editor->frame()->titleField()->setText(QStringLiteral(" "));
        QTest::keyClick(editor->frame()->titleField(), Qt::Key_Return);
        settle();
        EXPECT_EQ(openSheet<BacklogEditorSheet>() != nullptr, !editing) << editing;
        ASSERT_EQ(store->dayPlan().backlogItems().size(), 1U);
        EXPECT_EQ(store->dayPlan().backlogItems()[0].title, QStringLiteral("学钢琴"));
        if (!editing)
            click(editor->frame()->cancelButton());
    }
}

TEST_F(TodoPanelsTest, NoteFieldShowsItsPlaceholderOnlyWhenEmptyAndUnfocused)
{
    window->show();
    auto* first = new TodoNoteField(window.get());
    auto* second = new TodoNoteField(window.get());
    window->layout()->addWidget(first);
    window->layout()->addWidget(second);
    settle();
    first->editor()->clearFocus();
    second->editor()->clearFocus();
    EXPECT_TRUE(first->showsPlaceholder());
    first->editor()->setFocus();
    settle();
    EXPECT_FALSE(first->showsPlaceholder());
    EXPECT_TRUE(second->showsPlaceholder());
    second->setText(QStringLiteral(" "));
    EXPECT_FALSE(second->showsPlaceholder());
    first->setText(QStringLiteral("a\nb\nc\nd\ne\nf\ng\nh\ni\nj"));
    settle();
    EXPECT_EQ(first->editor()->parentWidget()->height(), TodoNoteField::boxHeight);
    EXPECT_EQ(first->editor()->accessibleName(), QStringLiteral("Todo Note"));

    // The placeholder and the text begin at one place: 5 in from the box's 12-point inset and
    // 1 down, where the editor's first line starts.
    const QFont font = second->editor()->font();
    const QString glyph = QStringLiteral("记"); // the placeholder's first character
    const int advance = int(QFontMetricsF(font).horizontalAdvance(glyph));
    const auto inkOf = [&](QWidget* box) {
        const QImage image = window->grab(QRect(box->mapTo(window.get(), QPoint(0, 0)), box->size())).toImage();
        const QColor ground = image.pixelColor(box->width() - 20, box->height() / 2);
        QRect ink;
        // Inside the box's outline.
        for (int y = 2; y < image.height() - 12; ++y) {
            for (int x = 2; x < 12 + 5 + advance - 1; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.lightness() - ground.lightness()) > 40)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        return ink;
    };
    QImage drawn(advance + 8, 40, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(drawn.rect()), Qt::AlignLeft | Qt::AlignTop, glyph);
    }
    QRect bearing;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (qGray(drawn.pixel(x, y)) > 100)
                bearing |= QRect(x, y, 1, 1);
        }
    }
    // On the dark panel the field stands on in the sheets.
    QPalette ground = window->palette();
    ground.setColor(QPalette::Window, AppColor::panel());
    window->setPalette(ground);
    window->setAutoFillBackground(true);
    QWidget* box = second->editor()->parentWidget();
    second->setText(QString());
    second->editor()->clearFocus();
    settle();
    ASSERT_TRUE(second->showsPlaceholder());
    const QRect placeholder = inkOf(box);
    second->setText(glyph);
    settle();
    const QRect text = inkOf(box);
    ASSERT_FALSE(placeholder.isEmpty());
    ASSERT_FALSE(text.isEmpty());
    EXPECT_NEAR(placeholder.left(), 12 + 5 + bearing.left(), 1);
    EXPECT_NEAR(placeholder.top(), 12 + 1 + bearing.top(), 1);
    EXPECT_NEAR(text.left(), placeholder.left(), 1) << "the text is not padded as its placeholder is";
    EXPECT_NEAR(text.top(), placeholder.top(), 1);
}

} // namespace
