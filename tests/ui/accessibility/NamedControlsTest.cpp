// Controls that acted without a name to assistive tools: the batch inspector's close button,
// and the top panel's header tap (the masthead's two bands, or the header of the fallback
// surface), which are now buttons the keyboard presses. Over the real store and database file.
#include "../notch/NotchSurfaceFixture.h"
#include "../shell/ShellStoreFixture.h"
#include "ui/inspector/TimeBlockBatchDetailView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using P = NotchPresentationMode;

void pressAsAToolDoes(QWidget* w)
{
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    ASSERT_TRUE(face && face->actionInterface());
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

TEST(NamedControlsTest, TheBatchInspectorsCloseButtonIsNamedAndClearsTheSelection)
{
    ShellStoreFixture f;
    const TimeBlock first = f.addBlock(f.local(2025, 3, 5, 8, 0), f.local(2025, 3, 5, 9, 0), TimeBlockState::confirmed);
    const TimeBlock second = f.addBlock(f.local(2025, 3, 5, 9, 0), f.local(2025, 3, 5, 10, 0), TimeBlockState::confirmed);
    AppShellView shell(*f.store, ShellPages::standard());
    shell.resize(1280, 800);
    shell.show();
    f.store->timeline().toggleTimeBlockSelection(first.id);
    f.store->timeline().toggleTimeBlockSelection(second.id);
    TimeBlockBatchDetailView* batch = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (auto* view : shell.findChildren<TimeBlockBatchDetailView*>())
            if (view->isVisible())
                batch = view;
        return batch != nullptr;
    })) << "two ticked blocks show no batch inspector";
    auto* close = batch->findChild<QAbstractButton*>(QStringLiteral("closeDetail"));
    ASSERT_TRUE(close);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(close)->text(QAccessible::Name), QStringLiteral("关闭详情"));
    pressAsAToolDoes(close);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        for (auto* view : shell.findChildren<TimeBlockBatchDetailView*>())
            if (view->isVisible())
                return false;
        return true;
    })) << "closing left the batch inspector";
}

// Each shown header band: its name, its hint, and what Space on it does.
TEST(NamedControlsTest, TheHeaderTapIsANamedButtonTheKeyboardPresses)
{
    struct Case {
        const char* name;
        bool hardware;
        std::function<void(NotchSurfaceFixture&)> prepare;
        int bands;
        const char* hint;
        ShellSection destination;
    };
    const Case cases[] = {
        { "recording, masthead", true, [](NotchSurfaceFixture&) {}, 2, "打开时间流", ShellSection::zedeRivi },
        { "focus, masthead", true, [](NotchSurfaceFixture& f) { f.startPlainFocus(); }, 2, "打开专注", ShellSection::focus },
        // No trailing fact: one band.
        { "tracking paused, masthead", true, [](NotchSurfaceFixture& f) { f.store->timeline().toggleTrackingFromMenuBar(); }, 1,
            "打开时间流", ShellSection::zedeRivi },
        { "recording, fallback", false, [](NotchSurfaceFixture&) {}, 1, "打开时间流", ShellSection::zedeRivi },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchSurfaceFixture f(c.hardware);
        c.prepare(f);
        f.settle();
        f.hover();
        ASSERT_NE(f.view->presentation(), P::compact);
        const QList<QAbstractButton*> bands = f.widget->headerButtons();
        ASSERT_EQ(bands.size(), c.bands);
        for (QAbstractButton* band : bands) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(band);
            EXPECT_EQ(face->role(), QAccessible::Button);
            EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty());
            EXPECT_EQ(face->text(QAccessible::Description), QString::fromUtf8(c.hint));
            EXPECT_TRUE(band->focusPolicy() & Qt::TabFocus);
        }
        // The leading band says what the surface says; the trailing one the fact it shows.
        EXPECT_EQ(bands.front()->accessibleName(), f.view->accessibilityText());
        if (bands.size() == 2)
            EXPECT_EQ(bands.back()->accessibleName(), f.view->mastheadTrailingFact(f.view->presentationMoment()));

        f.store->setSelectedSection(ShellSection::records);
        QApplication::setActiveWindow(f.widget.get());
        bands.back()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bands.back(), Qt::Key_Space);
        f.settle();
        EXPECT_EQ(f.activations, 1) << "Space on the band did not bring the main window";
        EXPECT_EQ(f.store->selectedSection(), c.destination);
    }
}

// The finished session's judgment is one choice of three: radio buttons, the chosen one checked,
// moved by a tool's press as by a click.
TEST(NamedControlsTest, TheFocusReviewsJudgmentIsARadioChoiceThatSaysWhichIsChosen)
{
    NotchSurfaceFixture f;
    f.startPlainFocus();
    f.settle();
    f.now = f.now.addSecs(30 * 60);
    f.store->focus().endFocusFromMenuBar();
    f.settle();
    f.hover();
    ASSERT_EQ(f.view->surfaceState().kind, NotchSurfaceState::Kind::focusEnded);
    const auto segment = [&](const char* title) { return f.widget->button(QString::fromUtf8(title)); };
    const auto read = [&](const char* title) {
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(segment(title));
        return std::pair { face->role(), face->state().checked != 0 };
    };
    for (const char* title : { "一致", "有些偏离", "不判断" })
        ASSERT_TRUE(segment(title)) << title;
    using R = QAccessible::Role;
    EXPECT_EQ(read("一致"), std::pair(R::RadioButton, false));
    EXPECT_EQ(read("不判断"), std::pair(R::RadioButton, true));
    pressAsAToolDoes(segment("一致"));
    f.settle();
    EXPECT_EQ(f.view->completionAlignment(), NotchFocusAlignment::aligned);
    EXPECT_EQ(read("一致"), std::pair(R::RadioButton, true));
    EXPECT_EQ(read("不判断"), std::pair(R::RadioButton, false));
}

} // namespace
