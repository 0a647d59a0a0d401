// What assistive tools read of the shell over a real store and database file: every Tab stop
// says what it is (containers with nothing to say are passed by), no object announces a
// widget's object name, the shortcut recorders' fields carry their row's name, and exclusive
// choices are radio buttons that say which one is chosen.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "app/settings/SettingsStore.h"
#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/dayplan/DayPlanView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QString accessibleText(QWidget* w, QAccessible::Text t = QAccessible::Name)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(t) : QString();
}

QString describe(QWidget* w)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
}

// The stops Tab reaches once round from `start` that give assistive tools no name.
QStringList namelessStops(QWidget* start)
{
    QStringList nameless;
    ShellKeyboard::tabRound(start, [&](QWidget* stop) {
        if (accessibleText(stop).trimmed().isEmpty())
            nameless << describe(stop);
    });
    return nameless;
}

// Objects under `root` whose accessible name is a widget's object name.
QStringList objectNamesAnnounced(QWidget* root)
{
    QStringList announced;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!w->isVisible() || w->objectName().isEmpty())
            continue;
        if (accessibleText(w) == w->objectName() && w->objectName().contains(QLatin1Char('-')))
            announced << describe(w);
    }
    return announced;
}

std::string joined(const QStringList& lines) { return lines.join(QLatin1Char('\n')).toStdString(); }

class AccessibleNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDateTime start = f.local(2025, 3, 5, 9, 0);
        f.addBlock(start, start.addSecs(3600), TimeBlockState::confirmed);
        ASSERT_TRUE(ShellKeyboard::showActive(shell));
    }

    void show(ShellSection section) { ShellKeyboard::showSection(shell, section); }

    template <typename T> T* named(const QString& name) const
    {
        for (T* each : shell.findChildren<T*>()) {
            if (each->isVisible() && each->accessibleName() == name)
                return each;
        }
        return nullptr;
    }

    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
};

TEST_F(AccessibleNamesTest, EveryTabStopOfEverySectionSaysWhatItIs)
{
    for (const ShellSection section : { ShellSection::zedeRivi, ShellSection::dayPlan, ShellSection::weeklyFeedback,
             ShellSection::weekPlan, ShellSection::project, ShellSection::insights, ShellSection::direction,
             ShellSection::focus, ShellSection::dailyShutdown, ShellSection::records }) {
        SCOPED_TRACE(ShellSections::title(section).toStdString());
        ASSERT_NO_FATAL_FAILURE(show(section));
        EXPECT_EQ(joined(namelessStops(shell.sidebar())), "");
        EXPECT_EQ(joined(objectNamesAnnounced(&shell)), "");
    }
    f.store->settings().openSettings(SettingsCategory::shortcuts);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.isShowingSettings(); }));
    QApplication::processEvents();
    EXPECT_EQ(joined(namelessStops(shell.closeSettingsButton())), "");
    EXPECT_EQ(joined(objectNamesAnnounced(&shell)), "");
}

TEST_F(AccessibleNamesTest, TheShortcutRecordersFieldsCarryTheirRowsName)
{
    f.store->settings().openSettings(SettingsCategory::shortcuts);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shell.isShowingSettings(); }));
    QStringList names;
    for (QKeySequenceEdit* recorder : shell.findChildren<QKeySequenceEdit*>()) {
        auto* field = recorder->findChild<QLineEdit*>();
        ASSERT_TRUE(field);
        names << accessibleText(field);
        EXPECT_NE(accessibleText(field, QAccessible::Description), QStringLiteral("Press shortcut"));
    }
    EXPECT_EQ(names, (QStringList { QStringLiteral("新建 Todo 快捷键"), QStringLiteral("随手记 快捷键") }));
}

TEST_F(AccessibleNamesTest, TheComposersDestinationIsARadioChoiceThatSaysWhichIsChosen)
{
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::dayPlan));
    QAbstractButton* open = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (open = named<QAbstractButton>(QStringLiteral("新建任务"))); }))
        << "no visible 新建任务";
    QTest::mouseClick(open, Qt::LeftButton);
    auto* page = shell.currentPage()->findChild<DayPlanView*>();
    if (!page)
        page = qobject_cast<DayPlanView*>(shell.currentPage());
    ASSERT_TRUE(page);
    DayPlanQuickComposer* composer = page->quickComposer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return composer->isVisible(); }));
    const auto read = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return std::pair { face->role(), face->state().checked != 0 };
    };
    using R = QAccessible::Role;
    EXPECT_EQ(read(composer->coreSegment()), std::pair(R::RadioButton, false));
    EXPECT_EQ(read(composer->taskSegment()), std::pair(R::RadioButton, true));
    // Pressed as a tool presses it: the choice moves.
    QAccessibleInterface* core = QAccessible::queryAccessibleInterface(composer->coreSegment());
    ASSERT_TRUE(core->actionInterface());
    core->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(read(composer->coreSegment()), std::pair(R::RadioButton, true));
    EXPECT_EQ(read(composer->taskSegment()), std::pair(R::RadioButton, false));
}

TEST_F(AccessibleNamesTest, TheInsightsRangeIsARadioChoiceThatSaysWhichIsChosen)
{
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::insights));
    QAbstractButton* day = nullptr;
    QAbstractButton* week = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        day = shell.findChild<QAbstractButton*>(QStringLiteral("insightDay"));
        week = shell.findChild<QAbstractButton*>(QStringLiteral("insightWeek"));
        return day && week && day->isVisible();
    }));
    const auto read = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return std::pair { face->role(), face->state().checked != 0 };
    };
    using R = QAccessible::Role;
    const bool dayChosen = day->isChecked();
    EXPECT_EQ(read(day), std::pair(R::RadioButton, dayChosen));
    EXPECT_EQ(read(week), std::pair(R::RadioButton, !dayChosen));
    QAbstractButton* other = dayChosen ? week : day;
    QAccessible::queryAccessibleInterface(other)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return read(other) == std::pair(R::RadioButton, true); }));
}

// The other choices the pages offer say which one is chosen and follow a press; the buttons
// that add a week's goal from different places say where each adds it.
TEST_F(AccessibleNamesTest, EveryChoiceSaysWhichIsChosenAndTheGoalButtonsSayWhereTheyAdd)
{
    struct Case {
        const char* name;
        ShellSection section;
        QStringList choices;
    };
    const std::vector<Case> cases {
        { "the drawer's tabs", ShellSection::zedeRivi, { QStringLiteral("日概览"), QStringLiteral("思绪"), QStringLiteral("当日 Todo") } },
        { "the day shown", ShellSection::dayPlan, { QStringLiteral("今天"), QStringLiteral("昨天") } },
        { "the projects listed", ShellSection::project, { QStringLiteral("进行中"), QStringLiteral("已结束") } },
    };
    const auto read = [](QWidget* w) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        return std::pair { face->role(), face->state().checked != 0 };
    };
    // The shown button tools read as `name` (its text, where it has no name of its own).
    const auto choice = [&](const QString& name) -> QAbstractButton* {
        for (auto* b : shell.findChildren<QAbstractButton*>()) {
            if (b->isVisible() && accessibleText(b) == name)
                return b;
        }
        return nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(show(c.section));
        std::vector<QAbstractButton*> buttons;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            buttons.clear();
            for (const QString& name : c.choices) {
                if (auto* b = choice(name); b && b->isEnabled())
                    buttons.push_back(b);
            }
            return buttons.size() == size_t(c.choices.size());
        })) << "not every choice shows";
        for (const QString& pressed : { c.choices.back(), c.choices.front() }) {
            QAbstractButton* button = choice(pressed);
            ASSERT_NE(button, nullptr) << pressed.toStdString();
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The press may rebuild what shows it: read the choices again by name.
            EXPECT_TRUE(QTest::qWaitFor([&] {
                for (const QString& name : c.choices) {
                    auto* b = choice(name);
                    if (!b || read(b) != std::pair(QAccessible::RadioButton, name == pressed))
                        return false;
                }
                return true;
            })) << "after pressing " << pressed.toStdString();
        }
    }

    ASSERT_NO_FATAL_FAILURE(show(ShellSection::weekPlan));
    QStringList descriptions;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        descriptions.clear();
        for (auto* b : shell.findChildren<QAbstractButton*>()) {
            if (b->isVisible() && accessibleText(b) == QStringLiteral("添加本周目标"))
                descriptions << accessibleText(b, QAccessible::Description);
        }
        return descriptions.size() >= 2;
    })) << "fewer than two 添加本周目标 show";
    descriptions.removeDuplicates();
    descriptions.removeAll(QString());
    EXPECT_GE(descriptions.size(), 2) << joined(descriptions);
}

// A popup the user opens (the day picker) is one of the program's windows tools can walk to.
TEST_F(AccessibleNamesTest, AnOpenPopupIsInTheTree)
{
    ASSERT_NO_FATAL_FAILURE(show(ShellSection::dayPlan));
    QAbstractButton* date = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (date = named<QAbstractButton>(QStringLiteral("选择日期"))); }));
    date->click();
    QWidget* popup = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowType() == Qt::Popup)
                popup = top;
        return popup != nullptr;
    })) << "the picker did not open";
    QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->role(), QAccessible::Application);
    bool found = false;
    for (int i = 0; i < program->childCount(); ++i) {
        QAccessibleInterface* child = program->child(i);
        if (child && child->object() == popup) {
            found = true;
            EXPECT_EQ(program->indexOfChild(child), i);
            EXPECT_EQ(child->parent() ? child->parent()->object() : nullptr, qApp);
        }
    }
    EXPECT_TRUE(found) << "the open popup is missing from the program's windows";
    popup->close();
}

} // namespace
