// Closing the main window gives back the page cache of the store's connection (the pages of
// start-up's and the sections' whole-table reads); the store still reads and shows its day.
#include "ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

TEST(ClosedWindowMemory, ClosingTheWindowGivesBackThePageCacheAndReopeningReadsTheDay)
{
    ShellStoreFixture f;
    const std::unique_ptr<AccountSessionController> account = AccountSessionController::unconfigured();
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    options.account = account.get();
    PallamoApp app(*f.store, options);
    app.start();
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 30000));
    const std::shared_ptr<SQLiteZedeRiviRepository>& repository = f.store->repository();
    ASSERT_TRUE(repository);
    // A read over every stored block, as a section's whole-table read does.
    const QDateTime now = f.store->now();
    repository->loadTimeBlocks(now.addDays(-400), now.addDays(1));
    const std::int64_t cached = repository->cachedPageBytes();
    ASSERT_GT(cached, 0);

    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
    EXPECT_LT(repository->cachedPageBytes(), cached);
    const size_t blocks = f.store->timeline().todayFlow().blocks.size();
    f.store->timeline().reloadCapturedActivityEvents(now);
    EXPECT_EQ(f.store->timeline().todayFlow().blocks.size(), blocks);
    EXPECT_TRUE(f.store->persistenceState().isActive());

    window->bringForward();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 30000));
    app.quit();
}
