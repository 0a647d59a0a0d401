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
