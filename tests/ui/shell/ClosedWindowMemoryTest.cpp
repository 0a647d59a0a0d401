// Closing the main window gives back the page cache of the store's connection (the pages of
// start-up's and the sections' whole-table reads) and keeps it small while the window stays
// closed; the store still reads and shows its day, and the shown window may fill it again.
#include "ShellProgram.h"
#include "ShellStoreFixture.h"

#include "app/account/AccountSessionController.h"
#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/PallamoApp.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Months of captured events before today: their rows fill far more pages than the small
// cache keeps.
void storeHistory(const QString& path, const QDateTime& now)
{
    LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
    const QString title = QString::fromUtf8("周报 - 飞书文档 - 项目复盘与下周计划 ").repeated(4);
    db.transaction([&] {
        for (int n = 0; n < 24000; ++n) {
            const QDateTime start = now.addDays(-300).addSecs(n * 1000);
            db.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                       " bundle_id, window_title, metadata_json, created_at)"
                       " VALUES (?, 'local-profile', 'appActive', ?, ?, 'Code', 'code', ?, '{}', ?)",
                { Json::uuidText(QUuid::createUuid()), StoredTimestamp::format(start),
                    StoredTimestamp::format(start.addSecs(600)), title + QString::number(n),
                    StoredTimestamp::format(start) });
        }
    });
}

} // namespace

TEST(ClosedWindowMemory, AClosedWindowKeepsThePageCacheSmallAndReopeningShowsTheSameDay)
{
    ShellStoreFixture f;
    const QDateTime now = f.store->now();
    f.addBlock(now.addSecs(-3600), now.addSecs(-1800), TimeBlockState::needsConfirmation);
    storeHistory(f.folder.filePath(QStringLiteral("pallamo.sqlite")), now);
    f.restart();
    ShellProgram program(f);
    PallamoApp& app = *program.app;
    MainWindow* window = app.mainWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 30000));
    const std::shared_ptr<SQLiteZedeRiviRepository>& repository = f.store->repository();
    ASSERT_TRUE(repository);
    // The cache's own bookkeeping comes on top of the pages it may keep.
    const std::int64_t small = SQLiteZedeRiviRepository::backgroundPageCacheKiB * 1024 * 3 / 2;
    // Reads of the whole history, as a section's or a whole-table read makes them, each of a
    // range not read before (a kept load reads nothing), and today's reload.
    int reads = 0;
    const auto readWalkingTheHistory = [&] {
        ++reads;
        f.store->timeline().reloadCapturedActivityEvents(now);
        repository->loadActivityEvents(now.addDays(-400).addSecs(reads), now);
        repository->loadTimeBlocks(now.addDays(-400).addSecs(reads), now.addDays(1));
    };
    readWalkingTheHistory();
    ASSERT_GT(repository->cachedPageBytes(), 2 * small);
    const std::vector<TimeBlock> shown = f.store->timeline().todayFlow().blocks;
    ASSERT_EQ(shown.size(), 1u);

    window->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 30000));
    EXPECT_LT(repository->cachedPageBytes(), small);
    readWalkingTheHistory();
    EXPECT_LT(repository->cachedPageBytes(), small) << "a read while closed keeps only the small cache";
    EXPECT_EQ(f.store->timeline().todayFlow().blocks, shown);
    EXPECT_TRUE(f.store->persistenceState().isActive());

    window->bringForward();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 30000));
    EXPECT_EQ(f.store->timeline().todayFlow().blocks, shown);
    readWalkingTheHistory();
    EXPECT_GT(repository->cachedPageBytes(), 2 * small) << "the shown window keeps its reads in memory again";
    app.quit();
}
