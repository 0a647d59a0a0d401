// Where the keyboard goes when something it opened closes: back to what opened it, never
// nowhere. The getting-started sheet closed by Escape, and the companion closed and opened
// again by the keyboard, over the real shell, store and database file.
#include "../shell/ShellStoreFixture.h"
#include "ShellKeyboard.h"
#include "ui/ivra/IvraGlobalOverlay.h"
#include "ui/ivra/IvraWindowOverlay.h"
#include "ui/onboarding/GettingStartedModal.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/shell/SidebarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class FocusReturnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ShellKeyboard::showActive(shell));
    }

    // The shown button named `name` inside `part`.
    static QAbstractButton* button(QWidget* part, const QString& name)
    {
        for (QAbstractButton* b : part->findChildren<QAbstractButton*>()) {
            if (b->isVisible() && b->accessibleName() == name)
                return b;
        }
        return nullptr;
    }

    static void press(QWidget* control)
    {
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_Space);
    }

    ShellStoreFixture f;
    AppShellView shell { *f.store, ShellPages::standard() };
};

TEST_F(FocusReturnTest, EscapeOnTheGettingStartedSheetGivesTheKeyboardBackToItsEntry)
{
    QWidget* entry = shell.sidebar()->gettingStartedEntry();
    ASSERT_TRUE(entry);
    struct Case {
        const char* name;
        std::function<void()> open;
    };
    const Case cases[] = {
        { "clicked", [&] { QTest::mouseClick(entry, Qt::LeftButton); } },
        { "by the keyboard", [&] {
             entry->setFocus(Qt::TabFocusReason);
             QTest::keyClick(entry, Qt::Key_Return);
         } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Somewhere else had the keyboard before.
        shell.sidebar()->setFocus(Qt::OtherFocusReason);
        c.open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shell.gettingStartedSheet() && shell.gettingStartedSheet()->isVisible(); }));
        QWidget* inside = QApplication::focusWidget();
        ASSERT_TRUE(inside && shell.gettingStartedSheet()->isAncestorOf(inside)) << "the sheet did not take the keyboard";
        QTest::keyClick(inside, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.gettingStartedSheet(); }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == entry; }))
            << "the keyboard went to " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
    }
}

TEST_F(FocusReturnTest, TheCompanionClosedOrOpenedByTheKeyboardKeepsTheKeyboard)
{
    IvraGlobalOverlay* overlay = shell.ivraOverlay();
    ASSERT_TRUE(overlay);
    // Blocks waiting for a look bring its bubble, closed here by its close button.
    for (int i = 0; i < 3; ++i)
        f.addBlock(f.local(2025, 3, 5, 8 + i, 0), f.local(2025, 3, 5, 8 + i, 30), TimeBlockState::needsConfirmation);
    f.store->timeline().refreshSummary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->windowOverlay() != nullptr; })) << "no bubble at the start";
    QAbstractButton* close = button(overlay->windowOverlay(), QStringLiteral("收起 Ivra 的待确认提醒"));
    ASSERT_TRUE(close);
    press(close);
    QAbstractButton* tab = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tab = qobject_cast<QAbstractButton*>(overlay->content())); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tab; })) << "closing the bubble lost the keyboard";

    // The tab opens the companion, which takes the keyboard; closing it gives it to the tab.
    press(tab);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->content() && overlay->content() != tab; }));
    QWidget* opened = overlay->content();
    EXPECT_TRUE(QTest::qWaitFor([&] {
        QWidget* now = QApplication::focusWidget();
        return now && opened->isAncestorOf(now);
    })) << "what the tab opened did not take the keyboard";
    QAbstractButton* closeIvra = nullptr;
    for (const QString& name : { QStringLiteral("关闭 Ivra"), QStringLiteral("关闭"), QStringLiteral("收起 Ivra 的待确认提醒") })
        if (!closeIvra)
            closeIvra = button(opened, name);
    ASSERT_TRUE(closeIvra) << "what the tab opened has no close: " << opened->metaObject()->className();
    press(closeIvra);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (tab = qobject_cast<QAbstractButton*>(overlay->content())); }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == tab; })) << "closing Ivra lost the keyboard";
}

} // namespace
