#include "ShellStoreFixture.h"

#include "persistence/LocalSQLiteDatabase.h"
#include "ui/shell/PallamoApp.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// After quit the database file alone (without its log) holds every row, so a backup or
// a sync of that one file is complete.
TEST(ShellQuitTest, AfterQuitTheDatabaseFileAloneHoldsEveryRow)
{
    ShellStoreFixture f;
    CapturedActivityEvent event;
    event.id = QUuid::createUuid();
    event.startedAt = f.now.addSecs(-600);
    event.endedAt = f.now;
    event.appName = QStringLiteral("Editor");
    event.bundleId = QStringLiteral("editor");
    f.store->repository()->appendActivityEvent(event);
    const TimeBlock block = f.addBlock(f.now.addSecs(-600), f.now, TimeBlockState::confirmed);

    f.store->userDefaults().setValue(QStringLiteral("pallamo.onboarding.completed"), true);
    PallamoApp::Options options;
    options.observesSystemSleep = false;
    PallamoApp app(*f.store, options);
    app.start();
    app.quit();

    const QString original = f.folder.filePath(QStringLiteral("pallamo.sqlite"));
    const QString copy = f.folder.filePath(QStringLiteral("copy.sqlite"));
    EXPECT_FALSE(QFile::exists(original + QStringLiteral("-wal"))
        && QFile(original + QStringLiteral("-wal")).size() > 0);
    ASSERT_TRUE(QFile::copy(original, copy));
    LocalSQLiteDatabase database(copy, SQLiteOpenMode::readOnlyUntouched, nullptr);
    EXPECT_EQ(database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM activity_events")), 1);
    EXPECT_EQ(database.scalarInt(QStringLiteral("SELECT COUNT(*) FROM time_blocks WHERE id = ?"),
                  { SQLiteBinding(block.id.toString(QUuid::WithoutBraces).toUpper()) }),
        1);
    // A write after quit is an error, not a use of a closed connection.
    EXPECT_THROW(f.store->repository()->appendActivityEvent(event), PersistenceError);
}

} // namespace
