#include "ShellStoreFixture.h"

#include "ui/drawer/DetailDrawerView.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/ShellPages.h"
#include "ui/today/TodayScreen.h"

#include <gtest/gtest.h>

namespace {

// The time flow of the running program is the Today screen beside the detail drawer.
TEST(ShellPagesWiringTest, TheTimeFlowShowsTheTodayScreenAndTheDetailDrawer)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.resize(1280, 760);
    shell.show();
    f.store->setSelectedSection(ShellSection::zedeRivi);
    EXPECT_NE(shell.findChild<TodayScreen*>(), nullptr);
    EXPECT_NE(shell.findChild<DetailDrawerView*>(), nullptr);
}

} // namespace

#include "app/preferences/PreferenceStore.h"
#include "app/shell/GlobalRightContextPolicy.h"
#include "app/shell/GlobalRightContextRailPreference.h"
#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/ShellButton.h"

#include <QTest>

namespace {

// The drawer's rail is the shell's right context view: its policy's items, its launch
// count, and a choice that reaches the store.
TEST(ShellPagesWiringTest, TheTimeFlowDrawerUsesTheShellsRightContextView)
{
    ShellStoreFixture f;
    AppShellView shell(*f.store, ShellPages::standard());
    shell.resize(1280, 760);
    shell.show();
    auto* drawer = shell.findChild<DetailDrawerView*>();
    ASSERT_NE(drawer, nullptr);
    GlobalRightContextView* context = drawer->contextView();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(drawer->isAncestorOf(context));
    for (const GlobalRightContextItem& item : GlobalRightContextPolicy::zedeRiviItems()) {
        ASSERT_NE(context->rail()->sourceButton(item.source), nullptr) << item.source.toStdString();
        EXPECT_TRUE(context->rail()->sourceButton(item.source)->isEnabled());
    }
    EXPECT_EQ(context->rail()->sourceButton(QStringLiteral("handoff")), nullptr);
    EXPECT_EQ(context->title(), QStringLiteral("日概览"));
    EXPECT_EQ(context->contentContainerRadius(), std::optional<qreal>(12));
    EXPECT_EQ(f.store->userDefaults().integerValue(QLatin1String(GlobalRightContextRailPreference::launchCountKey)), 1);

    QTest::mouseClick(context->rail()->sourceButton(QStringLiteral("todos")), Qt::LeftButton);
    EXPECT_EQ(f.store->timeline().actionFeedbackDrawerRootTab(), ActionFeedbackDrawerRootTab::todo);
    EXPECT_EQ(context->title(), QStringLiteral("当日 Todo"));
    EXPECT_EQ(context->contentContainerRadius(), std::nullopt);
}

} // namespace
