#include "../timeline/StoreFixture.h"

#include "core/StorageProblem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// The failure texts SQLite and the repository give, each read as one plain cause.
TEST(StorageProblems, EveryKnownFailureTextHasItsPlainCause)
{
    const std::vector<std::pair<QString, StorageProblemCause>> cases {
        { QStringLiteral("database disk image is malformed"), StorageProblemCause::damaged },
        { QStringLiteral("file is not a database"), StorageProblemCause::damaged },
        { QStringLiteral("Database schema version 99 is newer than the supported version 12."),
            StorageProblemCause::newerVersion },
        { QStringLiteral("attempt to write a readonly database"), StorageProblemCause::readOnly },
        { QStringLiteral("attempt to write a readonly database (the folder is read-only)"),
            StorageProblemCause::readOnlyFolder },
        { QStringLiteral("Read-only repository cannot save an App category."), StorageProblemCause::readOnly },
        { QStringLiteral("database is locked"), StorageProblemCause::inUse },
        { QStringLiteral("database or disk is full"), StorageProblemCause::diskFull },
        { QStringLiteral("unable to open database file"), StorageProblemCause::unavailable },
        { QStringLiteral("SQLite database is closed."), StorageProblemCause::unavailable },
        { QStringLiteral("Todo repository unavailable."), StorageProblemCause::unavailable },
        // A write that failed on a store that is there: not saved, but no unavailable store.
        { QStringLiteral("disk I/O error"), StorageProblemCause::writeFailed },
        { QStringLiteral("UNIQUE constraint failed: activity_events.id"), StorageProblemCause::writeFailed },
        { QStringLiteral("Invalid stored date: yesterday"), StorageProblemCause::writeFailed },
        { SQLiteZedeRiviRepository::replacedFileMessage(), StorageProblemCause::replaced },
        { SQLiteZedeRiviRepository::folderPathHoldsFileMessage(QStringLiteral("/home/u/.local/share/Pallamo")),
            StorageProblemCause::folderIsFile },
        // The recovery file's path may hold any word of another cause.
        { SQLiteZedeRiviRepository::unusableReplacementMessage(
              QStringLiteral("/home/u/readonly is full/pallamo.sqlite.recovered-20260101-090000")),
            StorageProblemCause::replacedByUnusable },
    };
    for (const auto& [text, cause] : cases) {
        EXPECT_EQ(StorageProblems::classify(text), cause) << text.toStdString();
        // Storage that never opened is unavailable, unless its failure names a plainer cause.
        EXPECT_EQ(StorageProblems::classifyOpenFailure(text),
            cause == StorageProblemCause::writeFailed ? StorageProblemCause::unavailable : cause)
            << text.toStdString();
        const QString sentence = StorageProblems::sentenceFor(text);
        EXPECT_TRUE(sentence.startsWith(QStringLiteral("活动没有保存："))) << sentence.toStdString();
        EXPECT_FALSE(sentence.contains(text)) << "no SQLite text reaches the user";
    }
}

class StorageProblemStore : public StoreOnDisk {
protected:
    void breakEventWrites(const QString& message)
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral(
            "CREATE TRIGGER break_events BEFORE INSERT ON activity_events BEGIN SELECT RAISE(ABORT, '")
            + message + QStringLiteral("'); END;"));
    }
    void healEventWrites()
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("DROP TRIGGER IF EXISTS break_events;"));
    }
};

// A capture whose writes fail says, in plain words, that activity is not saved and why, and
// stops saying it once a write goes through again; nothing captured meanwhile is lost.
TEST_F(StorageProblemStore, CaptureWriteFailuresAreSaidPlainlyUntilStorageComesBack)
{
    start(true);
    loadToday();
    ActivityCaptureService* capture = store->timeline().activityCaptureService();
    ASSERT_TRUE(capture);
    const auto tick = [&](int seconds) {
        clock = clock.addSecs(seconds);
        capture->captureNow();
    };
    tick(20);
    EXPECT_FALSE(StorageProblems::causeOf(store->timeline().activityCaptureStatus()));

    breakEventWrites(QStringLiteral("database or disk is full"));
    activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
    tick(20);
    tick(20);
    const ActivityCaptureStatus failing = store->timeline().activityCaptureStatus();
    ASSERT_EQ(StorageProblems::causeOf(failing), StorageProblemCause::diskFull);
    EXPECT_EQ(StorageProblems::shownFor(failing), QStringLiteral("活动没有保存：磁盘已满"));
    EXPECT_EQ(failing.displayText(), QStringLiteral("活动没有保存：磁盘已满"));
    EXPECT_FALSE(failing.lastError->contains(QStringLiteral("disk"))) << "no SQLite text";

    healEventWrites();
    activity = app(QStringLiteral("Code"), QStringLiteral("merge.cpp"));
    tick(20);
    EXPECT_FALSE(StorageProblems::causeOf(store->timeline().activityCaptureStatus()));
    EXPECT_FALSE(store->timeline().activityCaptureStatus().lastError);
    bool slackKept = false;
    for (const CapturedActivityEvent& e : openRepository()->loadActivityEvents(clock.addSecs(-3600), clock))
        slackKept = slackKept || e.appName == QStringLiteral("Slack");
    EXPECT_TRUE(slackKept) << "the event captured while writes failed is written once they work";
}

// Another program holding the write lock: the first write waits out one busy time-out, the
// later ones do not wait at all, so the window's thread stays free; what was captured stays in
// the retry queue and is written once the lock is gone, and the words go again.
TEST_F(StorageProblemStore, AHeldWriteLockCostsOneTimeOutAndLosesNothing)
{
    start(true);
    loadToday();
    ActivityCaptureService* capture = store->timeline().activityCaptureService();
    ASSERT_TRUE(capture);
    const auto tick = [&](int seconds) {
        clock = clock.addSecs(seconds);
        capture->captureNow();
    };
    tick(20);
    ASSERT_FALSE(StorageProblems::causeOf(store->timeline().activityCaptureStatus()));

    auto holder = std::make_unique<LocalSQLiteDatabase>(path, SQLiteOpenMode::readWrite, nullptr);
    holder->executeBatch(QStringLiteral("BEGIN IMMEDIATE;"));
    const QStringList apps { QStringLiteral("Slack"), QStringLiteral("Mail"), QStringLiteral("Notes") };
    activity = app(apps[0], QStringLiteral("#general"));
    tick(20); // waits out one busy time-out
    ASSERT_EQ(StorageProblems::causeOf(store->timeline().activityCaptureStatus()), StorageProblemCause::inUse);
    EXPECT_EQ(StorageProblems::shownFor(store->timeline().activityCaptureStatus()), QStringLiteral("活动没有保存：数据库正被其他程序使用"));
    QElapsedTimer held;
    held.start();
    for (int i = 0; i < 12; ++i) {
        activity = app(apps[i % 3], QStringLiteral("window %1").arg(i));
        tick(20);
        fullRefresh(61);
    }
    // Waiting at every statement would take at least 24 busy time-outs here.
    EXPECT_LT(held.elapsed(), 4 * LocalSQLiteDatabase::busyTimeoutMilliseconds)
        << "later statements must not wait the lock out again";
    EXPECT_EQ(StorageProblems::causeOf(store->timeline().activityCaptureStatus()), StorageProblemCause::inUse);

    holder->executeBatch(QStringLiteral("COMMIT;"));
    holder.reset();
    activity = app(QStringLiteral("Code"), QStringLiteral("merge.cpp"));
    tick(20);
    tick(20);
    EXPECT_FALSE(StorageProblems::causeOf(store->timeline().activityCaptureStatus()));
    QSet<QString> written;
    for (const CapturedActivityEvent& e : openRepository()->loadActivityEvents(clock.addSecs(-7200), clock))
        written.insert(e.appName.value_or(QString()));
    for (const QString& name : apps)
        EXPECT_TRUE(written.contains(name)) << name.toStdString() << " captured under the lock is written";
}

// Every road by which the store is not there says so in the same words: a folder that cannot
// be made, a file that cannot be opened, storage that failed to open for a reason the store does
// not name, and a connection closed while capture runs. A file where a folder of the path belongs
// is said after them.
TEST_F(StorageProblemStore, EveryUnavailableStoreSaysItIsUnavailable)
{
    struct Road {
        const char* name;
        std::function<void(QString& path, const QString& at)> before; // what its folder `at` holds at the start
        bool closesWhileRunning = false;
        bool opens = true;
        bool fileAtFolder = false;
    };
    const std::vector<Road> roads {
        { "a folder that cannot be made",
            [](QString& path, const QString& at) {
                QFile file(at + QStringLiteral("/plain"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                path = at + QStringLiteral("/plain/data/pallamo.sqlite");
            },
            false, true, true },
        { "a file at the folder's own path",
            [](QString& path, const QString& at) {
                QFile file(at + QStringLiteral("/data"));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                path = at + QStringLiteral("/data/pallamo.sqlite");
            },
            false, true, true },

        { "a file that cannot be opened", [](QString& path, const QString&) { ASSERT_TRUE(QDir().mkdir(path)); } },
        { "an open that failed unnamed", [](QString&, const QString&) {}, false, false },
        { "a connection closed while capture runs", [](QString&, const QString&) {}, true },
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        const QString at = folder.filePath(QString::fromLatin1(road.name));
        ASSERT_TRUE(QDir().mkpath(at));
        path = at + QStringLiteral("/pallamo.sqlite");
        road.before(path, at);
        if (!road.opens)
            adjustEnvironment = [](AppStore::Environment& env) {
                env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> {
                    throw std::runtime_error("an error of no known cause");
                };
            };
        start(true);
        adjustEnvironment = {};
        if (road.closesWhileRunning) {
            loadToday();
            ActivityCaptureService* capture = store->timeline().activityCaptureService();
            ASSERT_TRUE(capture);
            clock = clock.addSecs(20);
            capture->captureNow();
            ASSERT_FALSE(StorageProblems::causeOf(store->timeline().activityCaptureStatus()));
            store->repository()->close();
            activity = app(QStringLiteral("Slack"), QStringLiteral("#general"));
            clock = clock.addSecs(20);
            capture->captureNow();
        } else {
            EXPECT_TRUE(store->persistenceState().isUnavailable());
        }
        const ActivityCaptureStatus status = store->timeline().activityCaptureStatus();
        EXPECT_EQ(StorageProblems::causeOf(status),
            road.fileAtFolder ? StorageProblemCause::folderIsFile : StorageProblemCause::unavailable)
            << status.lastError.value_or(QString()).toStdString();
        EXPECT_EQ(status.lastError,
            road.fileAtFolder ? QStringLiteral("活动没有保存：本地数据库不可用（数据文件夹的位置上是一个文件）")
                              : QStringLiteral("活动没有保存：本地数据库不可用"));
        // Every place that shows the recording state says the same words.
        EXPECT_EQ(StorageProblems::shownFor(status), status.lastError);
        store.reset();
    }
}

} // namespace
