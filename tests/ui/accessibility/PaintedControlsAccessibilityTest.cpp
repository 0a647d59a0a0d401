// What assistive tools read of the self-drawn controls of the focus page, the Flow pad, the
// top panel with its todo rows and the day plan board, over one real store (a database file
// in a temporary folder): one table of name, role, hint and value, and decorations hidden.
#include "../notch/NotchSurfaceFixture.h"

#include "app/focus/FocusStore.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/focus/FocusControls.h"
#include "ui/focus/FocusHeroes.h"
#include "ui/focus/FocusView.h"
#include "ui/notch/NotchControls.h"
#include "ui/notch/NotchSurfaceWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// The first widget under `root` shown to the user that `match` takes.
QWidget* find(QWidget* root, const std::function<bool(QWidget*)>& match)
{
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isVisibleTo(root) && match(w))
            return w;
    }
    return nullptr;
}
template <typename T> std::function<bool(QWidget*)> ofType()
{
    return [](QWidget* w) { return dynamic_cast<T*>(w) != nullptr; };
}
std::function<bool(QWidget*)> spoken(const QString& name)
{
    return [name](QWidget* w) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        return a && a->text(QAccessible::Name) == name;
    };
}
// A widget of a class only its own file knows, by the name of its type.
std::function<bool(QWidget*)> named(const char* type)
{
    return [type](QWidget* w) { return QByteArray(typeid(*w).name()).contains(type); };
}

} // namespace

TEST(PaintedControlsAccessibilityTest, EachControlSaysWhatItIsAndDecorationsStaySilent)
{
    NotchSurfaceFixture f;
    const QUuid todoID = f.addTodo(QStringLiteral("写周报"), DayPlanDestination::task);

    QWidget focusWindow;
    focusWindow.resize(1200, 1400);
    auto* ready = new FocusView(*f.store, &focusWindow);
    ready->resize(focusWindow.size());
    focusWindow.setAttribute(Qt::WA_DontShowOnScreen);
    focusWindow.show();
    QApplication::processEvents();
    QWidget* readyRoot = ready->readyHero();
    ready->readyHero()->chooser()->flowTitle()->click();
    QApplication::processEvents();

    DayPlanView dayPlan(*f.store, f.now);
    dayPlan.setAttribute(Qt::WA_DontShowOnScreen);
    dayPlan.resize(1280, 800);
    dayPlan.show();
    QApplication::processEvents();
    std::unique_ptr<QMimeData> payload(dayPlan.beginDrag(todoID));
    dayPlan.setDragTarget(DayPlanDragTarget::core());
    QApplication::processEvents();

    f.hover();
    QWidget* panel = f.widget.get();

    struct Case {
        const char* what;
        QWidget* root;
        std::function<bool(QWidget*)> match;
        QAccessible::Role role;
        QString name;
        QString hint;
        QString value;
    };
    using R = QAccessible::Role;
    const std::vector<Case> cases {
        { "duration menu", readyRoot, ofType<FocusDurationMenu>(), R::Button, QStringLiteral("时长，45 分钟") },
        { "Flow title", readyRoot, spoken(QStringLiteral("Flow，可塑声场，平衡")), R::Button,
            QStringLiteral("Flow，可塑声场，平衡"), QStringLiteral("展开或收起 Flow 声场") },
        { "basic sounds heading", readyRoot, spoken(QStringLiteral("常规白噪音")), R::StaticText,
            QStringLiteral("常规白噪音") },
        { "sound tile", readyRoot, ofType<BasicSoundOption>(), R::Button, QStringLiteral("Focus，低干扰专注") },
        { "Flow pad", readyRoot, ofType<FlowSoundField>(), R::Slider, QStringLiteral("Flow 声场控制"),
            QStringLiteral("用方向键调整，应用后更新声音。"), QStringLiteral("平衡") },
        { "panel heading", panel, spoken(QStringLiteral("今日 Todo")), R::StaticText, QStringLiteral("今日 Todo") },
        { "todo row", panel, ofType<NotchTodoRow>(), R::ListItem, QStringLiteral("写周报") },
        { "todo box", panel, spoken(QStringLiteral("完成 写周报")), R::Button, QStringLiteral("完成 写周报") },
        { "todo start", panel, spoken(QStringLiteral("从 写周报 开始专注")), R::Button,
            QStringLiteral("从 写周报 开始专注"), QStringLiteral("使用当前专注时长和声音设置") },
        { "create task", panel, spoken(QStringLiteral("创建任务")), R::Button, QStringLiteral("创建任务") },
        { "task card", &dayPlan, ofType<DayPlanTaskCard>(), R::ListItem, QStringLiteral("写周报") },
        { "card box", &dayPlan, spoken(QStringLiteral("完成 写周报")), R::Button, QStringLiteral("完成 写周报") },
        { "card edit", &dayPlan, spoken(QStringLiteral("编辑 写周报")), R::Button, QStringLiteral("编辑 写周报"),
            QStringLiteral("查看并编辑任务") },
        { "card remove", &dayPlan, spoken(QStringLiteral("从这一天移除 写周报")), R::Button,
            QStringLiteral("从这一天移除 写周报"), QStringLiteral("不会删除 Todo") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget* w = find(c.root, c.match);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_EQ(a->text(QAccessible::Name), c.name);
        if (!c.hint.isEmpty())
            EXPECT_EQ(a->text(QAccessible::Description), c.hint);
        if (!c.value.isEmpty())
            EXPECT_EQ(a->text(QAccessible::Value), c.value);
        EXPECT_FALSE(a->state().invisible);
    }

    // Colour bars, dots, rules and the empty drop slot say nothing.
    struct Decoration {
        const char* what;
        QWidget* root;
        std::function<bool(QWidget*)> match;
    };
    for (const Decoration& d : std::vector<Decoration> {
             { "card colour bar", &dayPlan, named("ColorBar") },
             { "drop slot", &dayPlan, ofType<DayPlanDropPlaceholder>() },
             { "panel rule", panel, ofType<NotchPaintedWidget>() } }) {
        SCOPED_TRACE(d.what);
        QWidget* w = find(d.root, d.match);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->state().invisible);
        EXPECT_TRUE(a->text(QAccessible::Name).isEmpty());
    }

    // The running focus: the dial and the chips read as text, the status dot says nothing.
    f.store->focus().startFocus(f.now, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
    QApplication::processEvents();
    QWidget* hero = ready->focusHero();
    for (const auto& [what, match, name] :
        std::vector<std::tuple<const char*, std::function<bool(QWidget*)>, QString>> {
            { "dial", ofType<FocusDialWidget>(), QStringLiteral("45:00 剩余") },
            { "sound chip", ofType<EvidenceChip>(), QStringLiteral("声音 Flow") } }) {
        SCOPED_TRACE(what);
        QWidget* w = find(hero, match);
        ASSERT_NE(w, nullptr);
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        EXPECT_EQ(a->role(), QAccessible::StaticText);
        EXPECT_EQ(a->text(QAccessible::Name), name);
    }
    QWidget* dot = find(hero, named("FocusStatusDot"));
    ASSERT_NE(dot, nullptr);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(dot)->state().invisible);
}

// The running-focus panel's buttons take Tab once the panel holds the keyboard, and Return
// presses the one that has it: here the end button ends the session.
TEST(PaintedControlsAccessibilityTest, ThePanelsButtonsTakeTabAndReturn)
{
    NotchSurfaceFixture f;
    f.startPlainFocus();
    f.hover();
    QApplication::setActiveWindow(f.widget.get());
    ASSERT_TRUE(f.widget->isActiveWindow());
    QAbstractButton* pause = f.widget->button(QStringLiteral("暂停"));
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->focusPolicy(), Qt::TabFocus) << "a click leaves the keyboard where it is";
    pause->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), f.widget->button(QStringLiteral("结束")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    f.settle();
    EXPECT_EQ(f.store->focus().focus().phase(), FocusPhase::ended);
}

// The receipt's project menu is reached the same way: Tab to its trigger, Return opens the
// list, and the keyboard stays on the trigger across the rebuild that opening causes.
TEST(PaintedControlsAccessibilityTest, TheReceiptsProjectMenuOpensFromTheKeyboard)
{
    NotchSurfaceFixture f;
    f.store->focus().startFocusFromMenuBar();
    f.settle();
    ASSERT_EQ(f.view->surfaceState().kind, NotchSurfaceState::Kind::focusStartReceipt);
    // Tab reaches the trigger only once the receipt has come in: until its panel fades in it is hidden.
    f.settle(400);
    ASSERT_EQ(f.view->surfaceState().kind, NotchSurfaceState::Kind::focusStartReceipt);
    QApplication::setActiveWindow(f.widget.get());
    QAbstractButton* trigger = f.widget->button(QStringLiteral("Project"));
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(trigger->isVisible());
    EXPECT_EQ(trigger->focusPolicy(), Qt::TabFocus);
    trigger->setFocus(Qt::TabFocusReason);
    QTest::keyClick(trigger, Qt::Key_Return);
    f.settle();
    EXPECT_TRUE(f.view->isProjectDropdownExpanded());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Project"));
}

