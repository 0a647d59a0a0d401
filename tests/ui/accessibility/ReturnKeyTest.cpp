// Return and Enter press the button that has the keyboard, as Space does, over the real shell,
// the real store and a database file; the label popup takes the arrows. Where a panel's Return
// means something else (a default action, a text field's own submit) the key keeps that meaning.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "app/dayplan/DayPlanSelfReminderPreference.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/projects/ProjectsStore.h"
#include "app/timeline/TimelineStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/dayplan/DayPlanReminderEditing.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/direction/DirectionSheets.h"
#include "ui/direction/DirectionView.h"
#include "ui/drawer/ProjectAndLabelPickers.h"
#include "ui/drawer/ProjectSelectionModal.h"
#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/projects/ProjectControls.h"
#include "ui/projects/ProjectView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/todos/TodoDrawerPanel.h"
#include "ui/todos/TodoEditSheet.h"
#include "ui/weekplan/DurationInput.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanGoalComposer.h"
#include "ui/weekplan/WeekPlanView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Shell {
    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
    QUuid block;
    QUuid todo;

    template <typename T>
    T* shown() const
    {
        for (T* each : shell.window()->findChildren<T*>())
            if (each->isVisible())
                return each;
        return nullptr;
    }
    std::optional<TimeBlock> storedBlock() const
    {
        SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        return repository.loadTimeBlock(block);
    }
    std::optional<ActionTodo> storedTodo() const
    {
        SQLiteZedeRiviRepository repository(f.folder.filePath(QStringLiteral("pallamo.sqlite")));
        for (const ActionTodo& each : repository.loadActionTodos())
            if (each.id == todo)
                return each;
        return std::nullopt;
    }
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QTest::qWait(2);
    }
}

void addWeekProject(Shell& s)
{
    ASSERT_TRUE(s.f.store->timeline().addProject(QStringLiteral("写作"), ThemeColorToken::focus));
    s.f.store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
}

void addTodo(Shell& s, bool completed)
{
    const auto created = s.f.store->dayPlan().createActionTodo(QStringLiteral("写周报"), std::nullopt, std::nullopt,
        ActionTodoBucket::today, std::nullopt, s.f.store->now(), s.f.store->calendar());
    ASSERT_TRUE(created);
    s.todo = created->id;
    if (completed)
        s.f.store->dayPlan().setActionTodoState(s.todo, ActionTodoState::completed, s.f.store->now());
    s.f.store->timeline().setActionFeedbackDrawerRootTab(ActionFeedbackDrawerRootTab::todo);
}

// The inspector of a settled block, whose label picker the popup rows belong to.
void selectSettledBlock(Shell& s)
{
    s.block = s.f.addBlock(s.f.local(2025, 3, 5, 8, 0), s.f.local(2025, 3, 5, 8, 50), TimeBlockState::confirmed).id;
    s.f.store->timeline().selectBlock(s.block);
}

QAbstractButton* labelFace(Shell& s)
{
    auto* picker = s.shown<LabelPickerButton>();
    return picker ? picker->face() : nullptr;
}

WeekPlanGoalComposer* openComposer(Shell& s)
{
    auto* page = s.shown<WeekPlanView>();
    if (!page)
        return nullptr;
    page->board()->addButton()->click();
    settle();
    return page->goalComposer();
}

struct Row {
    const char* name;
    ShellSection section;
    std::function<void(Shell&)> prepare;
    // The control the keyboard starts on, once the page shows.
    std::function<QWidget*(Shell&)> control;
    // Pressed one after another on whatever holds the keyboard.
    std::vector<Qt::Key> keys;
    std::function<void(Shell&)> expect;
};

} // namespace

TEST(ReturnKeyTest, ReturnPressesTheFocusedButtonAndKeepsThePanelsOwnMeaning)
{
    const TimeBlockLabel firstLabel = selectableTimeBlockLabels.front();
    const TimeBlockLabel secondLabel = selectableTimeBlockLabels[1];
    const TimeBlockLabel lastLabel = selectableTimeBlockLabels.back();
    const std::vector<Row> rows {
        { "周计划's 添加目标 opens the goal composer", ShellSection::weekPlan, addWeekProject,
            [](Shell& s) -> QWidget* { return s.shown<WeekPlanView>()->board()->addButton(); }, { Qt::Key_Return },
            [](Shell& s) { EXPECT_NE(s.shown<WeekPlanView>()->goalComposer(), nullptr); } },
        { "the goal composer's stepper adds its step on Enter", ShellSection::weekPlan, addWeekProject,
            [](Shell& s) -> QWidget* {
                WeekPlanGoalComposer* composer = openComposer(s);
                if (!composer)
                    return nullptr;
                composer->option(1)->click();
                return composer->durationInput()->stepButton(true);
            },
            { Qt::Key_Enter },
            [](Shell& s) { EXPECT_EQ(s.shown<WeekPlanView>()->goalComposer()->durationInput()->value(), 4 * 60 + 30); } },
        { "a todo's 完成 completes it", ShellSection::zedeRivi, [](Shell& s) { addTodo(s, false); },
            [](Shell& s) -> QWidget* {
                auto* drawer = s.shown<TodoDrawerPanel>();
                return drawer ? drawer->findChild<QAbstractButton*>(QStringLiteral("completeTodo")) : nullptr;
            },
            { Qt::Key_Return },
            [](Shell& s) {
                ASSERT_TRUE(s.storedTodo());
                EXPECT_EQ(s.storedTodo()->state, ActionTodoState::completed);
            } },
        { "the label picker opens on Return, Down moves and Return chooses", ShellSection::zedeRivi, selectSettledBlock,
            labelFace, { Qt::Key_Return, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return },
            [secondLabel](Shell& s) {
                ASSERT_TRUE(s.storedBlock());
                EXPECT_EQ(s.storedBlock()->label, secondLabel) << "未设置, then two rows down";
                EXPECT_FALSE(s.shown<LabelPickerButton>()->isPresented());
            } },
        { "Up from the first row rounds to the last label and Space chooses", ShellSection::zedeRivi,
            selectSettledBlock, labelFace, { Qt::Key_Space, Qt::Key_Up, Qt::Key_Space },
            [lastLabel](Shell& s) {
                ASSERT_TRUE(s.storedBlock());
                EXPECT_EQ(s.storedBlock()->label, lastLabel);
            } },
        { "the popup opens on the block's own label", ShellSection::zedeRivi,
            [firstLabel](Shell& s) {
                selectSettledBlock(s);
                s.f.store->timeline().updateBlockLabel(s.block, firstLabel);
            },
            labelFace, { Qt::Key_Return, Qt::Key_Down, Qt::Key_Return },
            [secondLabel](Shell& s) {
                ASSERT_TRUE(s.storedBlock());
                EXPECT_EQ(s.storedBlock()->label, secondLabel);
            } },
        { "Return on the reminder editor's 取消 is its default action 完成", ShellSection::dayPlan, {},
            [](Shell& s) -> QWidget* {
                DayPlanBoardView* board = s.shown<DayPlanView>()->board();
                board->reminderEditButton()->click();
                settle();
                QTest::keyClicks(board->reminderTextEditor(), QStringLiteral("first line"));
                return board->reminderCancelButton();
            },
            { Qt::Key_Return },
            [](Shell& s) {
                EXPECT_EQ(s.f.store->userDefaults().stringValue(DayPlanSelfReminderPreference::reminderKey),
                    QStringLiteral("first line"));
            } },
        { "Return on another button of the todo sheet saves it", ShellSection::zedeRivi,
            [](Shell& s) { addTodo(s, true); },
            [](Shell& s) -> QWidget* {
                auto* drawer = s.shown<TodoDrawerPanel>();
                auto* processed = drawer ? drawer->findChild<QAbstractButton*>(QStringLiteral("processedToggle")) : nullptr;
                if (!processed)
                    return nullptr;
                processed->click();
                settle();
                auto* edit = s.shown<TodoDrawerPanel>()->findChild<QAbstractButton*>(QStringLiteral("editTodo"));
                if (!edit)
                    return nullptr;
                edit->click();
                settle();
                auto* sheet = s.shown<TodoEditSheet>();
                if (!sheet)
                    return nullptr;
                sheet->titleField()->setText(QStringLiteral("写月报"));
                for (auto* button : sheet->findChildren<QAbstractButton*>())
                    if (button != sheet->saveButton() && button->isVisible() && button->focusPolicy() & Qt::TabFocus)
                        return button;
                return nullptr;
            },
            { Qt::Key_Return },
            [](Shell& s) {
                ASSERT_TRUE(s.storedTodo());
                EXPECT_EQ(s.storedTodo()->title, QStringLiteral("写月报"));
            } },
        { "the new direction sheet's 创建 takes no Return: only the name field creates", ShellSection::direction, {},
            [](Shell& s) -> QWidget* {
                auto* page = s.shown<DirectionView>();
                page->addButton()->click();
                settle();
                NewDirectionSheet* sheet = page->newDirectionSheet();
                if (!sheet)
                    return nullptr;
                sheet->nameField()->setText(QStringLiteral("阅读"));
                return sheet->createButton();
            },
            { Qt::Key_Return },
            [](Shell& s) {
                EXPECT_NE(s.shown<DirectionView>()->newDirectionSheet(), nullptr);
                for (const Direction& each : s.f.store->projects().direction().directions)
                    EXPECT_NE(each.name, QStringLiteral("阅读"));
            } },
        { "Return on a colour swatch of the new project sheet picks its colour and creates nothing",
            ShellSection::project, {},
            [](Shell& s) -> QWidget* {
                auto* page = s.shown<ProjectView>();
                page->createButton()->click();
                settle();
                NewProjectSheet* sheet = page->newProjectSheet();
                if (!sheet)
                    return nullptr;
                sheet->nameField()->setText(QStringLiteral("Gamma"));
                return sheet->swatches()->button(ThemeColorToken::plum);
            },
            { Qt::Key_Return },
            [](Shell& s) {
                NewProjectSheet* sheet = s.shown<ProjectView>()->newProjectSheet();
                ASSERT_NE(sheet, nullptr) << "Return on the swatch closed the sheet";
                EXPECT_EQ(sheet->color(), ThemeColorToken::plum);
                SQLiteZedeRiviRepository file(s.f.folder.filePath(QStringLiteral("pallamo.sqlite")));
                const auto gamma = [&file]() -> std::optional<ProjectCatalogRecord> {
                    for (const auto& each : file.loadProjectCatalog())
                        if (each.name == QStringLiteral("Gamma"))
                            return each;
                    return std::nullopt;
                };
                EXPECT_FALSE(gamma()) << "Return on the swatch created the project";
                // Return in the name creates with the colour picked.
                QTest::keyClick(sheet->nameField(), Qt::Key_Return);
                settle();
                ASSERT_TRUE(gamma());
                EXPECT_EQ(gamma()->colorToken, ThemeColorToken::plum);
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shell s;
        ASSERT_TRUE(ShellKeyboard::showActive(s.shell));
        if (row.prepare) {
            ASSERT_NO_FATAL_FAILURE(row.prepare(s));
        }
        ASSERT_NO_FATAL_FAILURE(ShellKeyboard::showSection(s.shell, row.section));
        settle();
        QWidget* control = row.control(s);
        ASSERT_NE(control, nullptr) << "the control is not there";
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }));
        for (const Qt::Key key : row.keys) {
            QWidget* holder = QApplication::focusWidget();
            ASSERT_NE(holder, nullptr) << "nothing holds the keyboard";
            QTest::keyClick(holder, key);
            settle();
        }
        row.expect(s);
    }
}
