// Plain (borderless) buttons draw nothing of their own under the pointer or while pressed;
// a button whose look gives it a hover fill shows it. No button shows a focus ring for a
// mouse press, while pressed or after. Through the real shell over a real store and database
// file, with real pointer events, comparing the window's pixels.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

enum class Look { plain, hoverLook };

struct Row {
    ShellSection section;
    const char* name; // accessible name, else the title
    Look look;
    std::array<const char*, 2> opens {}; // buttons clicked first, in turn, to bring it up
    const char* kind = nullptr; // its class, where another button of that name may show first
};

const Row rows[] = {
    // Plain: the label only, whatever the pointer does.
    { ShellSection::dayPlan, "收起每日提醒", Look::plain },
    { ShellSection::dayPlan, "编辑每日提醒", Look::plain },
    { ShellSection::dayPlan, "新建任务", Look::plain },
    { ShellSection::dayPlan, "未分配", Look::plain, "新建任务" },
    { ShellSection::dayPlan, "取消", Look::plain, "新建任务" },
    { ShellSection::weekPlan, "上一周", Look::plain },
    { ShellSection::weekPlan, "添加本周目标", Look::plain },
    { ShellSection::project, "新建 Project", Look::plain },
    { ShellSection::project, "已结束", Look::plain },
    { ShellSection::records, "前一天", Look::plain },
    { ShellSection::records, "选择日期", Look::plain },
    { ShellSection::insights, "AI 洞察", Look::plain },
    { ShellSection::insights, "前一天", Look::plain },
    { ShellSection::direction, "新建方向", Look::plain },
    { ShellSection::zedeRivi, "思绪", Look::plain },
    { ShellSection::dailyShutdown, "返回日概览", Look::plain },
    { ShellSection::weekPlan, "下一周", Look::plain },
    { ShellSection::weeklyFeedback, "带着这次回看计划下周", Look::plain },
    { ShellSection::zedeRivi, "展开思绪", Look::plain, "思绪" },
    { ShellSection::zedeRivi, "新建习惯", Look::plain, "习惯" },
    { ShellSection::zedeRivi, "对话历史", Look::plain, "打开 Ivra" },
    { ShellSection::zedeRivi, "关闭 Ivra", Look::plain, "打开 Ivra" },
    { ShellSection::zedeRivi, "帮我总结一下今天", Look::plain, "打开 Ivra" },
    { ShellSection::settings, "返回应用", Look::plain },
    // The todo sheets' shared makers: the choice buttons and the sheet's own buttons.
    { ShellSection::zedeRivi, "Project", Look::plain, { "Backlog", "添加候选" }, "ChoicePopoverButton" },
    { ShellSection::zedeRivi, "时间桶", Look::plain, { "Backlog", "添加候选" } },
    { ShellSection::zedeRivi, "Project", Look::plain, { "习惯", "新建习惯" }, "ChoicePopoverButton" },
    { ShellSection::zedeRivi, "取消", Look::plain, { "习惯", "新建习惯" } },
    // Their own hover looks: the sidebar's rows and the day plan's lens button.
    { ShellSection::dayPlan, "专注", Look::hoverLook },
    { ShellSection::dayPlan, "展开近日", Look::hoverLook },
    { ShellSection::zedeRivi, "添加候选", Look::hoverLook, "Backlog" },
    { ShellSection::zedeRivi, "打开 Ivra", Look::hoverLook },
    { ShellSection::settings, "快捷键", Look::hoverLook },
};

QString nameOf(const QAbstractButton* button)
{
    return button->accessibleName().isEmpty() ? button->text() : button->accessibleName();
}

// The first button of that name the user sees in the window.
QAbstractButton* shownButton(QWidget& window, const QString& name, const char* kind = nullptr)
{
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (kind && !button->inherits(kind))
            continue;
        if (nameOf(button) == name && button->isVisible() && button->isEnabled() && !button->visibleRegion().isEmpty())
            return button;
    }
    return nullptr;
}

bool animationsStand(QWidget& window)
{
    const auto animations = window.findChildren<QAbstractAnimation*>();
    return std::none_of(animations.begin(), animations.end(),
        [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
}

class PlainButtonLooks : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override { ASSERT_TRUE(ShellKeyboard::showActive(shell)); }

    // The window's pixels over the button, once events and animations have settled.
    QImage picture(const QRect& around)
    {
        QApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([&] { return animationsStand(shell); }, 5000));
        return shell.grab(around).toImage().convertToFormat(QImage::Format_RGB32);
    }

    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
};

TEST_P(PlainButtonLooks, HoverAndPressChangeOnlyWhatTheLookGives)
{
    const Row row = GetParam();
    if (row.section == ShellSection::settings) {
        // Settings cover the workbench and leave the section as it was.
        Q_EMIT shell.sidebar()->sectionClicked(row.section);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.closeSettingsButton() != nullptr; }));
    } else {
        ShellKeyboard::showSection(shell, row.section);
    }
    if (testing::Test::HasFatalFailure())
        return;
    QAbstractButton* button = nullptr;
    for (const char* opener : row.opens) {
        if (!opener)
            break;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (button = shownButton(shell, QString::fromUtf8(opener))); }))
            << "no shown button " << opener;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return (button = shownButton(shell, QString::fromUtf8(row.name), row.kind)); }))
        << "no shown button " << row.name;
    // Where the button stands once its page has laid itself out.
    picture(shell.rect());
    const QRect around = QRect(button->mapTo(&shell, QPoint(0, 0)), button->size()) & shell.rect();
    ASSERT_FALSE(around.isEmpty());
    // The pointer rests far from the button: on the window's bottom-right corner.
    const QPoint away = shell.rect().bottomRight() - QPoint(2, 2);
    ASSERT_FALSE(around.contains(away));
    QTest::mouseMove(&shell, away);
    shell.setFocus();
    const QImage rest = picture(around);

    const QPoint centre = button->rect().center();
    QTest::mouseMove(button, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->underMouse(); })) << row.name;
    const QImage hovered = picture(around);

    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, centre);
    ASSERT_TRUE(button->isDown()) << row.name;
    const QImage pressed = picture(around);
    // Released off the button: no click, so the page stays as it is.
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-50, -50));
    QTest::mouseMove(&shell, away);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->underMouse(); }));
    // A press may give the button the keyboard, but the mouse brought it: no ring.
    const QImage restAfter = picture(around);
    ASSERT_EQ(QRect(button->mapTo(&shell, QPoint(0, 0)), button->size()) & shell.rect(), around) << "the button moved";

    EXPECT_TRUE(restAfter == rest) << row.name << " keeps a mark of the press";
    if (row.look == Look::plain) {
        EXPECT_TRUE(hovered == rest) << row.name << " changes under the pointer";
        EXPECT_TRUE(pressed == rest) << row.name << " changes while pressed";
    } else {
        EXPECT_FALSE(hovered == rest) << row.name << " shows no hover look";
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PlainButtonLooks, ::testing::ValuesIn(rows),
    [](const ::testing::TestParamInfo<Row>& info) { return "row" + std::to_string(info.index); });

} // namespace
