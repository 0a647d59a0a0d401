// The top panel's painted controls as assistive tools and the keyboard reach them, over the
// real store: each todo row's checkbox and start button carry their names, roles and hint,
// take Tab and act on Space and Return; the note button keeps its title whole and cuts its key
// cap first.
#include "ui/FocusRingPixels.h"
#include "NotchSurfaceFixture.h"
#include "ui/controls/FocusRing.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/focus/FocusStore.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchPanels.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using P = NotchPresentationMode;

ActionTodoState stored(AppStore& store, const QUuid& id)
{
    for (const ActionTodo& t : store.dayPlan().actionTodos()) {
        if (t.id == id)
            return t.state;
    }
    return ActionTodoState::dropped;
}

NotchTodoRow* rowTitled(NotchSurfaceFixture& f, const QString& title)
{
    for (NotchTodoRow* row : f.widget->todoRows()) {
        if (row->accessibleName() == title)
            return row;
    }
    return nullptr;
}

} // namespace

TEST(NotchAccessibilityTest, TodoRowPartsCarryTheirNamesRolesAndHint)
{
    NotchSurfaceFixture f;
    const QUuid done = f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    f.addTodo(QStringLiteral("回复评审"), DayPlanDestination::task);
    f.store->dayPlan().mutateActionTodo(done, [&](ActionTodo& t) { t.state = ActionTodoState::completed; });
    f.hover();
    ASSERT_EQ(f.view->presentation(), P::hoverExpanded);

    struct Case {
        QString row;
        QString box;
        std::optional<QString> start; // none: hidden from assistive tools
    };
    const Case cases[] = {
        { QStringLiteral("写完季度复盘"), QStringLiteral("重新打开 写完季度复盘"), std::nullopt },
        { QStringLiteral("回复评审"), QStringLiteral("完成 回复评审"), QStringLiteral("从 回复评审 开始专注") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        NotchTodoRow* row = rowTitled(f, c.row);
        ASSERT_NE(row, nullptr);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(row->completionAction());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(QAccessible::Name), c.box);
        EXPECT_EQ(box->role(), QAccessible::Button);
        EXPECT_TRUE(row->completionAction()->focusPolicy() & Qt::TabFocus);
        if (!c.start) {
            EXPECT_EQ(row->focusAction(), nullptr);
            continue;
        }
        ASSERT_NE(row->focusAction(), nullptr);
        QAccessibleInterface* start = QAccessible::queryAccessibleInterface(row->focusAction());
        EXPECT_EQ(start->text(QAccessible::Name), *c.start);
        EXPECT_EQ(start->text(QAccessible::Description), QStringLiteral("使用当前专注时长和声音设置"));
        EXPECT_EQ(start->role(), QAccessible::Button);
        EXPECT_EQ(row->focusAction()->geometry(), row->focusActionRect());
        EXPECT_EQ(row->completionAction()->geometry(), row->completionRect());
    }
}

TEST(NotchAccessibilityTest, AKeyboardWalkCompletesOneTodoAndStartsAFocusOnAnother)
{
    NotchSurfaceFixture f;
    const QUuid first = f.addTodo(QStringLiteral("写完季度复盘"), DayPlanDestination::core);
    f.addTodo(QStringLiteral("回复评审"), DayPlanDestination::task);
    f.hover();
    QApplication::setActiveWindow(f.widget.get());
    ASSERT_TRUE(f.widget->isActiveWindow());

    NotchTodoRow* row = rowTitled(f, QStringLiteral("写完季度复盘"));
    ASSERT_NE(row, nullptr);
    row->completionAction()->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(row->isFocusActionVisible()) << "the start button shows under the pointer only";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    f.settle();
    EXPECT_EQ(stored(*f.store, first), ActionTodoState::completed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("重新打开 写完季度复盘"))
        << "the keyboard stays on the box across the rebuild";

    // Tab on to the next row's box, then its start button.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("完成 回复评审"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("从 回复评审 开始专注"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    f.settle();
    ASSERT_TRUE(f.store->focus().focus().activeSession);
    EXPECT_EQ(f.store->focus().focus().activeSession->intention, QStringLiteral("回复评审"));
}

TEST(NotchAccessibilityTest, TheNoteButtonKeepsItsTitleWholeAndCutsItsKeyCapFirst)
{
    NotchSurfaceFixture f(false);
    f.startPlainFocus();
    f.hover();
    auto* note = qobject_cast<NotchButton*>(f.widget->button(QStringLiteral("随手记")));
    ASSERT_NE(note, nullptr);
    note->setKeyCap(QStringLiteral("Ctrl+Alt+Shift+M"));
    ASSERT_NE(f.widget->panel()->layout(), nullptr);
    f.widget->panel()->layout()->activate();
    EXPECT_EQ(note->fittedContent().keyCap, QStringLiteral("Ctrl+Alt+Shift+M")) << "at the panel's own width both show whole";
    EXPECT_EQ(note->fittedContent().title, QStringLiteral("随手记"));
    struct Case {
        int width;
        bool capWhole;
    };
    const int natural = note->sizeHint().width();
    for (const Case& c : { Case { natural, true }, Case { natural - 30, false }, Case { note->minimumSizeHint().width(), false } }) {
        SCOPED_TRACE(c.width);
        note->resize(c.width, note->height());
        const NotchButton::Content content = note->fittedContent();
        EXPECT_EQ(content.title, QStringLiteral("随手记"));
        EXPECT_EQ(content.keyCap == QStringLiteral("Ctrl+Alt+Shift+M"), c.capWhole) << content.keyCap.toStdString();
    }
    EXPECT_TRUE(note->fittedContent().keyCap.isEmpty()) << "at its least it drops the cap";
}

// The panel's buttons show the keyboard with the window's own ring, not a faint grey outline.
TEST(NotchAccessibilityTest, AButtonWithTheKeyboardShowsTheSharedRing)
{
    NotchSurfaceFixture f(false);
    f.startPlainFocus();
    f.hover();
    QApplication::setActiveWindow(f.widget.get());
    auto* note = qobject_cast<NotchButton*>(f.widget->button(QStringLiteral("随手记")));
    ASSERT_NE(note, nullptr);
    const auto ringPixels = [&] { return focusRingPixels(note); };
    const int idle = ringPixels();
    note->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(note->hasFocus());
    EXPECT_GE(ringPixels() - idle, note->width() + note->height()) << "no ring in the shared colour";
}
