#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/PersistenceError.h"
#include "core/StorageProblem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using ::testing::HasSubstr;
using Event = RuntimeDiagnosticEvent;

struct RecordedEvent {
    Event event;
    std::optional<std::int32_t> code;
    friend bool operator==(const RecordedEvent&, const RecordedEvent&) = default;
};

class LocalSQLiteDatabaseTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    std::shared_ptr<RuntimeDiagnostics> diagnostics;

    void SetUp() override
    {
        diagnostics = std::make_shared<RuntimeDiagnostics>(temp.filePath("diagnostics"));
        diagnostics->beginSession();
    }

    QString path(const char* name = "store.sqlite") const { return temp.filePath(name); }

    std::unique_ptr<LocalSQLiteDatabase> open(SQLiteOpenMode mode = SQLiteOpenMode::readWrite)
    {
        return std::make_unique<LocalSQLiteDatabase>(path(), mode, diagnostics);
    }

    std::unique_ptr<LocalSQLiteDatabase> openWithTable()
    {
        auto db = open();
        db->executeBatch("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, score REAL);"
                         "INSERT INTO items (id, name) VALUES (1, 'a'), (2, 'b'), (3, 'c');");
        return db;
    }

    // Events recorded since the session began (appStarted left out).
    std::vector<RecordedEvent> events()
    {
        std::vector<RecordedEvent> result;
        for (const auto& entry : diagnostics->snapshot().entries) {
            if (entry.event != Event::appStarted)
                result.push_back({ entry.event, entry.sqliteCode });
        }
        return result;
    }

    template <typename F>
    PersistenceError expectPersistenceError(F&& call)
    {
        try {
            call();
        } catch (const PersistenceError& error) {
            return error;
        }
        ADD_FAILURE() << "no PersistenceError thrown";
        return PersistenceError::sqlite({});
    }

    std::int64_t count(LocalSQLiteDatabase& db) { return db.scalarInt("SELECT COUNT(*) FROM items"); }
};

TEST(PersistenceErrorTest, DescriptionsAddNothingButTheirPrefix)
{
    EXPECT_EQ(PersistenceError::sqlite("disk I/O error").errorDescription(), "disk I/O error");
    EXPECT_EQ(PersistenceError::invalidDate("2025-03-01T08:15:30Z").errorDescription(),
        "Invalid stored date: 2025-03-01T08:15:30Z");
    EXPECT_EQ(PersistenceError::invalidMetadata("Metadata is not UTF-8.").errorDescription(),
        "Invalid block metadata: Metadata is not UTF-8.");
    EXPECT_STREQ(PersistenceError::invalidDate("x").what(), "Invalid stored date: x");
}

TEST_F(LocalSQLiteDatabaseTest, OpeningInAMissingFolderFailsAndRecordsTheOpenCode)
{
    const auto error = expectPersistenceError(
        [&] { LocalSQLiteDatabase(temp.filePath("missing/store.sqlite"), SQLiteOpenMode::readWrite, diagnostics); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
    EXPECT_EQ(error.errorDescription(), "unable to open database file");
    EXPECT_EQ(events(), (std::vector<RecordedEvent> { { Event::sqliteOpenFailed, SQLITE_CANTOPEN } }));
}

// A write that needs a log beside the file fails alike for a read-only file and a read-only
// folder; the failure names the folder when it is the folder, so the user is told which one.
// Run as a plain user (root writes anywhere): in a child process of nobody's when this is root.
TEST_F(LocalSQLiteDatabaseTest, AReadOnlyFolderIsNamedApartFromAReadOnlyFile)
{
    const QString shared = temp.filePath("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    // 0: as expected; otherwise the step that went wrong.
    const auto run = [&]() -> int {
        struct Case {
            const char* folder;
            mode_t folderMode;
            mode_t fileMode;
            StorageProblemCause cause;
        };
        int step = 10;
        for (const Case& c : { Case { "folder", 0555, 0644, StorageProblemCause::readOnlyFolder },
                 Case { "file", 0755, 0444, StorageProblemCause::readOnly } }) {
            const QString folder = shared + QLatin1Char('/') + QLatin1String(c.folder);
            const QString file = folder + QStringLiteral("/store.sqlite");
            if (!QDir().mkpath(folder))
                return step + 1;
            try {
                LocalSQLiteDatabase db(file, SQLiteOpenMode::readWrite, nullptr);
                db.executeBatch("PRAGMA journal_mode = WAL; CREATE TABLE t (a INTEGER);");
            } catch (...) {
                return step + 2;
            }
            if (QFileInfo::exists(file + QStringLiteral("-wal")))
                return step + 3; // the log goes when the last connection closes
            if (::chmod(QFile::encodeName(file).constData(), c.fileMode) != 0
                || ::chmod(QFile::encodeName(folder).constData(), c.folderMode) != 0)
                return step + 4;
            try {
                LocalSQLiteDatabase db(file, SQLiteOpenMode::readWrite, nullptr);
                db.execute("INSERT INTO t (a) VALUES (1)");
                return step + 5;
            } catch (const PersistenceError& error) {
                if (StorageProblems::classify(error.errorDescription()) != c.cause)
                    return step + 6;
            }
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            step += 10;
        }
        return 0;
    };
    if (::getuid() != 0) {
        EXPECT_EQ(run(), 0);
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(run());
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "case and step that went wrong (tens: case, units: step)";
}

TEST_F(LocalSQLiteDatabaseTest, ConnectionHasForeignKeysOn)
{
    auto db = open();
    EXPECT_EQ(db->scalarInt("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(db->scalarInt("PRAGMA query_only"), 0);
}

TEST_F(LocalSQLiteDatabaseTest, ReadOnlyConnectionRefusesEveryWrite)
{
    openWithTable();
    auto db = open(SQLiteOpenMode::readOnly);
    EXPECT_EQ(db->scalarInt("PRAGMA query_only"), 1);
    EXPECT_EQ(db->scalarInt("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count(*db), 3);
    const auto write = expectPersistenceError([&] { db->execute("DELETE FROM items"); });
    EXPECT_THAT(write.errorDescription().toStdString(), HasSubstr("readonly"));
    bool bodyRan = false;
    const auto transaction = expectPersistenceError([&] { db->transaction([&] { bodyRan = true; }); });
    EXPECT_THAT(transaction.errorDescription().toStdString(), HasSubstr("readonly"));
    EXPECT_FALSE(bodyRan);
    EXPECT_EQ(count(*db), 3);
}

TEST_F(LocalSQLiteDatabaseTest, BindingsRoundTripEveryKind)
{
    auto db = openWithTable();
    const QString text = QString::fromUtf8("专注 \"quoted\" ' emoji 🙂");
    db->execute("INSERT INTO items (id, name, score) VALUES (?, ?, ?)",
        { std::numeric_limits<std::int64_t>::max(), text, -0.125 });
    db->execute("INSERT INTO items (id, name, score) VALUES (?, ?, ?)", { 10, SQLiteBinding::null(), 2.5 });
    std::vector<std::tuple<std::int64_t, std::optional<QString>, std::optional<double>>> rows;
    db->query("SELECT id, name, score FROM items WHERE id >= ? ORDER BY id", { 10 },
        [&](const SQLiteRow& row) { rows.emplace_back(row.int64(0), row.text(1), row.real(2)); });
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_tuple(std::int64_t(10), std::optional<QString>(), std::optional<double>(2.5)));
    EXPECT_EQ(std::get<0>(rows[1]), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(std::get<1>(rows[1]), text);
    EXPECT_EQ(std::get<2>(rows[1]), -0.125);
}

// Every reader of a row gives what SQLite's own column readers give for the same value,
// conversions included; a column read twice reads alike.
TEST(SQLiteRowTest, ReadersMatchSQLitesColumnReaders)
{
    sqlite3* db = nullptr;
    // Serialised, as the store's connections are.
    ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr), SQLITE_OK);
    const char* sql = "SELECT NULL, '', 42, -2.5, '\xe4\xb8\x93\xe6\xb3\xa8 \xf0\x9f\x99\x82', '12abc', x'414200', 9007199254740993";
    sqlite3_stmt* ours = nullptr;
    sqlite3_stmt* theirs = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &ours, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &theirs, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(ours), SQLITE_ROW);
    ASSERT_EQ(sqlite3_step(theirs), SQLITE_ROW);
    const SQLiteRow row(ours);
    ASSERT_EQ(row.columnCount(), 8);
    // The second round reads under a hold of the connection's lock, nested once.
    for (const bool held : { false, true })
    for (int c = 0; c < row.columnCount(); ++c) {
        SCOPED_TRACE(testing::Message() << c << (held ? " held" : ""));
        std::optional<SQLiteRow::Hold> hold;
        std::optional<SQLiteRow::Hold> nested;
        if (held) {
            hold.emplace(row);
            nested.emplace(row);
        }
        const bool null = sqlite3_column_type(theirs, c) == SQLITE_NULL;
        EXPECT_EQ(row.isNull(c), null);
        EXPECT_EQ(row.integer(c), null ? std::nullopt : std::optional(sqlite3_column_int64(theirs, c)));
        EXPECT_EQ(row.int64(c), sqlite3_column_int64(theirs, c));
        EXPECT_EQ(row.real(c), null ? std::nullopt : std::optional(sqlite3_column_double(theirs, c)));
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(theirs, c));
        const QByteArray expected(text, sqlite3_column_bytes(theirs, c));
        EXPECT_EQ(row.bytes(c), null ? std::nullopt : std::optional(expected));
        EXPECT_EQ(row.text(c), null ? std::nullopt : std::optional(QString::fromUtf8(expected)));
        const auto view = row.utf8(c);
        ASSERT_EQ(view.has_value(), !null);
        if (view)
            EXPECT_EQ(view->toByteArray(), expected);
    }
    EXPECT_EQ(row.text(4), QString::fromUtf8("专注 🙂"));
    EXPECT_EQ(row.bytes(6), QByteArray("AB\0", 3));
    // Every hold has let go: another thread can use the connection.
    std::thread other([&] {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT 1", -1, &statement, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_ROW);
        sqlite3_finalize(statement);
    });
    other.join();
    sqlite3_finalize(ours);
    sqlite3_finalize(theirs);
    sqlite3_close(db);
}

TEST_F(LocalSQLiteDatabaseTest, QueryWithoutRowsNeverCallsTheVisitor)
{
    auto db = openWithTable();
    int calls = 0;
    db->query("SELECT id FROM items WHERE id > 100", {}, [&](const SQLiteRow&) { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(LocalSQLiteDatabaseTest, ScalarIsZeroWithoutRowsAndTheLastRowsValueOtherwise)
{
    auto db = openWithTable();
    EXPECT_EQ(db->scalarInt("SELECT id FROM items WHERE id > 100"), 0);
    EXPECT_EQ(db->scalarInt("SELECT id FROM items ORDER BY id"), 3);
    EXPECT_EQ(db->scalarInt("SELECT id FROM items ORDER BY id DESC"), 1);
}

TEST_F(LocalSQLiteDatabaseTest, ExecuteOfAStatementThatReturnsARowFails)
{
    auto db = openWithTable();
    const auto error = expectPersistenceError([&] { db->execute("SELECT id FROM items"); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
    EXPECT_EQ(events(), (std::vector<RecordedEvent> { { Event::sqliteStatementFailed, SQLITE_ROW } }));
}

TEST_F(LocalSQLiteDatabaseTest, PrepareAndBatchFailuresCarrySQLitesMessageAndCode)
{
    auto db = openWithTable();
    const auto prepare = expectPersistenceError([&] { db->execute("SELEC nonsense"); });
    EXPECT_EQ(prepare.errorDescription(), "near \"SELEC\": syntax error");
    const auto batch = expectPersistenceError([&] { db->executeBatch("INSERT INTO items (id) VALUES (1);"); });
    EXPECT_EQ(batch.errorDescription(), "UNIQUE constraint failed: items.id");
    const auto empty = expectPersistenceError([&] { db->execute("  "); });
    EXPECT_EQ(empty.kind(), PersistenceError::Kind::sqlite);
    const auto recorded = events();
    ASSERT_EQ(recorded.size(), 3u);
    EXPECT_EQ(recorded[0], (RecordedEvent { Event::sqliteStatementFailed, SQLITE_ERROR }));
    EXPECT_EQ(recorded[1], (RecordedEvent { Event::sqliteStatementFailed, SQLITE_CONSTRAINT }));
    // The connection stays usable.
    EXPECT_EQ(count(*db), 3);
}

TEST_F(LocalSQLiteDatabaseTest, VisitorErrorEndsTheQueryUnchangedWithoutAnEvent)
{
    auto db = openWithTable();
    int calls = 0;
    struct VisitorError { };
    EXPECT_THROW(db->query("SELECT id FROM items ORDER BY id", {},
                     [&](const SQLiteRow&) {
                         if (++calls == 2)
                             throw VisitorError {};
                     }),
        VisitorError);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(events().empty());
}

TEST_F(LocalSQLiteDatabaseTest, BindingListLongerThanTheParametersFailsWithoutAnEvent)
{
    auto db = openWithTable();
    const auto error
        = expectPersistenceError([&] { db->execute("UPDATE items SET name = ? WHERE id = ?", { "x", 1, 2 }); });
    EXPECT_EQ(error.errorDescription(), "column index out of range");
    EXPECT_TRUE(events().empty());
    // A shorter list leaves the rest NULL.
    db->execute("UPDATE items SET name = 'z' WHERE id = 1 OR ? IS NULL", {});
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM items WHERE name = 'z'"), 3);
}

TEST_F(LocalSQLiteDatabaseTest, FailingBodyLeavesNoTraceAndItsErrorReachesTheCaller)
{
    auto db = openWithTable();
    struct BodyError { };
    EXPECT_THROW(db->transaction([&] {
        db->execute("DELETE FROM items WHERE id = 1");
        db->execute("INSERT INTO items (id, name) VALUES (9, 'new')");
        throw BodyError {};
    }),
        BodyError);
    EXPECT_EQ(count(*db), 3);
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM items WHERE id = 1"), 1);
    EXPECT_FALSE(db->isInTransaction());
    // The connection is not left inside a transaction.
    db->transaction([&] { db->execute("DELETE FROM items WHERE id = 3"); });
    EXPECT_EQ(count(*db), 2);
}

TEST_F(LocalSQLiteDatabaseTest, FailingCommitRollsBackAndThrowsTheCommitsError)
{
    auto db = open();
    db->executeBatch("CREATE TABLE parents (id INTEGER PRIMARY KEY);"
                     "CREATE TABLE children (id INTEGER PRIMARY KEY,"
                     " parent_id INTEGER REFERENCES parents(id) DEFERRABLE INITIALLY DEFERRED);");
    const auto error = expectPersistenceError([&] {
        db->transaction([&] { db->execute("INSERT INTO children (id, parent_id) VALUES (1, 42)"); });
    });
    EXPECT_EQ(error.errorDescription(), "FOREIGN KEY constraint failed");
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM children"), 0);
    EXPECT_EQ(events(), (std::vector<RecordedEvent> { { Event::sqliteStatementFailed, SQLITE_CONSTRAINT } }));
    db->transaction([&] { db->execute("INSERT INTO parents (id) VALUES (42)"); });
}

#ifdef QT_NO_DEBUG
TEST_F(LocalSQLiteDatabaseTest, NestedTransactionFailsAtBeginAndTheOuterRollsBack)
{
    auto db = openWithTable();
    bool innerRan = false;
    const auto error = expectPersistenceError([&] {
        db->transaction([&] {
            db->execute("DELETE FROM items");
            db->transaction([&] { innerRan = true; });
        });
    });
    EXPECT_EQ(error.errorDescription(), "cannot start a transaction within a transaction");
    EXPECT_FALSE(innerRan);
    EXPECT_EQ(count(*db), 3);
}
#else
TEST_F(LocalSQLiteDatabaseTest, NestedTransactionIsAProgrammingError)
{
    auto db = openWithTable();
    EXPECT_DEATH(db->transaction([&] { db->transaction([] { }); }), "transactions do not nest");
}
#endif

TEST_F(LocalSQLiteDatabaseTest, TransactionWaitsForAnotherConnectionsWriteLock)
{
    auto first = openWithTable();
    auto second = open();
    std::atomic<bool> holding { false };
    std::thread holder([&] {
        first->transaction([&] {
            first->execute("INSERT INTO items (id, name) VALUES (4, 'd')");
            holding = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
        });
    });
    while (!holding)
        std::this_thread::yield();
    second->transaction([&] { second->execute("INSERT INTO items (id, name) VALUES (5, 'e')"); });
    holder.join();
    EXPECT_EQ(count(*second), 5);
}

TEST_F(LocalSQLiteDatabaseTest, BackupCopiesTheWholeDatabase)
{
    auto db = openWithTable();
    db->backup(path("copy.sqlite"));
    LocalSQLiteDatabase copy(path("copy.sqlite"), SQLiteOpenMode::readOnly, diagnostics);
    EXPECT_EQ(count(copy), 3);
    const auto error = expectPersistenceError([&] { db->backup(temp.filePath("missing/copy.sqlite")); });
    EXPECT_EQ(error.errorDescription(), "unable to open database file");
}

// Kept statements: the same text runs again with new bindings, inside its own visitor, after
// the table changed shape and after a failure; none keeps a read open or the file from
// closing.
TEST_F(LocalSQLiteDatabaseTest, KeptStatementsBehaveAsFreshOnes)
{
    auto db = openWithTable();
    db->executeBatch("PRAGMA journal_mode = WAL;");
    const QString byID = "SELECT name FROM items WHERE id = ?";
    const auto name = [&](int id) {
        QString found;
        db->query(byID, { id }, [&](const SQLiteRow& row) { found = row.text(0).value_or(QString()); });
        return found;
    };
    EXPECT_EQ(name(1), "a");
    EXPECT_EQ(name(2), "b");
    EXPECT_EQ(name(7), "");

    // The same text inside its own visitor.
    QStringList pairs;
    db->query("SELECT id FROM items ORDER BY id", {}, [&](const SQLiteRow& row) {
        db->query(byID, { row.int64(0) }, [&](const SQLiteRow& inner) {
            db->query("SELECT id FROM items ORDER BY id", {}, [&](const SQLiteRow&) { });
            pairs << inner.text(0).value_or(QString());
        });
    });
    EXPECT_EQ(pairs, (QStringList { "a", "b", "c" }));

    db->executeBatch("ALTER TABLE items ADD COLUMN extra TEXT DEFAULT 'x'; UPDATE items SET name = 'z' WHERE id = 1;");
    EXPECT_EQ(name(1), "z");
    QStringList whole;
    db->query("SELECT * FROM items WHERE id = ?", { 1 }, [&](const SQLiteRow& row) {
        for (int c = 0; c < row.columnCount(); ++c)
            whole << row.text(c).value_or("<null>");
    });
    EXPECT_EQ(whole, (QStringList { "1", "z", "<null>", "x" }));

    const QString insert = "INSERT INTO items (id, name) VALUES (?, ?)";
    EXPECT_THROW(db->execute(insert, { 1, "again" }), PersistenceError);
    db->execute(insert, { 4, "d" });
    EXPECT_EQ(count(*db), 4);
    // A visitor's error leaves the statement reusable.
    EXPECT_THROW(db->query(byID, { 4 }, [](const SQLiteRow&) { throw std::runtime_error("stop"); }), std::runtime_error);
    EXPECT_EQ(name(4), "d");
    EXPECT_GT(db->cachedStatementCount(), 0);

    // No read stays open: another connection can write and empty the log.
    {
        auto other = open();
        other->execute("INSERT INTO items (id, name) VALUES (5, 'e')");
        std::int64_t busy = -1;
        other->query("PRAGMA wal_checkpoint(TRUNCATE)", {}, [&](const SQLiteRow& row) { busy = row.int64(0); });
        EXPECT_EQ(busy, 0);
    }
    EXPECT_EQ(name(5), "e");
    // The last connection to close folds the log into the file and removes it, which a
    // connection with statements left open cannot do.
    db.reset();
    EXPECT_FALSE(QFile::exists(path() + "-wal"));
}

TEST_F(LocalSQLiteDatabaseTest, ChangesOfOtherConnectionsMoveTheDataVersion)
{
    auto db = openWithTable();
    db->countWritesNaming("items");
    const auto version = db->dataVersion();
    db->execute("UPDATE items SET name = 'own' WHERE id = 1");
    db->execute("CREATE TABLE unrelated (id INTEGER)");
    EXPECT_EQ(db->dataVersion(), version);
    EXPECT_EQ(db->writesNamingCountedTable(), 1u);
    open()->execute("UPDATE items SET name = 'other' WHERE id = 1");
    EXPECT_NE(db->dataVersion(), version);
}

TEST_F(LocalSQLiteDatabaseTest, WritesAreCountedForEachWatchedTableApart)
{
    auto db = openWithTable();
    db->executeBatch("CREATE TABLE others (id INTEGER);");
    db->countWritesNaming("items");
    db->countWritesNaming("others");
    db->countWritesNaming("items");
    db->execute("UPDATE items SET name = 'own' WHERE id = 1");
    db->transaction([&] {
        db->execute("INSERT INTO others VALUES (1)");
        db->execute("INSERT INTO others VALUES (2)");
    });
    EXPECT_EQ(db->writesNaming("items"), 1u);
    EXPECT_EQ(db->writesNaming("others"), 2u);
    EXPECT_EQ(db->writesNamingCountedTable(), 1u);
    EXPECT_EQ(db->writesNaming("unwatched"), 0u);
}

// Derived transactions commit without waiting for the disk; every other write waits,
// also after a derived one failed.
TEST_F(LocalSQLiteDatabaseTest, DerivedTransactionsRelaxSynchronousOnlyWhileTheyRun)
{
    auto db = openWithTable();
    const auto level = [&] { return db->scalarInt("PRAGMA synchronous"); };
    constexpr std::int64_t normal = 1;
    constexpr std::int64_t full = 2;
    EXPECT_EQ(level(), full);
    std::int64_t inside = -1;
    db->transaction([&] { inside = level(); }, SQLiteDurability::derived);
    EXPECT_EQ(inside, normal);
    EXPECT_EQ(level(), full);
    db->transaction([&] { inside = level(); });
    EXPECT_EQ(inside, full);
    EXPECT_THROW(db->transaction(
                     [&] {
                         db->execute("INSERT INTO items (id, name) VALUES (7, 'kept?')");
                         db->execute("INSERT INTO missing VALUES (1)");
                     },
                     SQLiteDurability::derived),
        PersistenceError);
    EXPECT_EQ(level(), full);
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM items WHERE id = 7"), 0);
}

} // namespace

// Giving back the page cache keeps every row: a whole-table read after it reads the same
// rows from the file, and the cache holds what that read brought back.
TEST_F(LocalSQLiteDatabaseTest, ReleasedPagesAreReadAgainFromTheFile)
{
    auto db = openWithTable();
    const QString name = QString(2000, QLatin1Char('x'));
    db->transaction([&] {
        db->execute("DELETE FROM items", {});
        for (int id = 0; id < 500; ++id)
            db->execute("INSERT INTO items (id, name, score) VALUES (?, ?, ?)", { id, name, id * 0.5 });
    });
    const auto sum = [&] { return db->scalarInt("SELECT sum(length(name)) + sum(id) FROM items"); };
    const std::int64_t expected = 500 * 2000 + 499 * 500 / 2;
    ASSERT_EQ(sum(), expected);
    const std::int64_t full = db->cachedPageBytes();
    ASSERT_GT(full, 500 * 2000);

    db->releaseCachedPages();
    EXPECT_LT(db->cachedPageBytes(), full / 10);
    EXPECT_EQ(sum(), expected);
    EXPECT_GT(db->cachedPageBytes(), 500 * 2000);
}

// A lowered page cache limit gives back the pages above it at once and keeps a later
// whole-table read under it; the working limit lets the read stay in memory again. Every
// read returns the same rows.
TEST_F(LocalSQLiteDatabaseTest, APageCacheLimitHoldsWholeTableReadsUnderIt)
{
    auto db = openWithTable();
    const QString name = QString(2000, QLatin1Char('x'));
    db->transaction([&] {
        db->execute("DELETE FROM items", {});
        for (int id = 0; id < 2000; ++id)
            db->execute("INSERT INTO items (id, name, score) VALUES (?, ?, ?)", { id, name, id * 0.5 });
    });
    const auto sum = [&] { return db->scalarInt("SELECT sum(length(name)) + sum(id) FROM items"); };
    const std::int64_t expected = 2000 * 2000 + 1999 * 2000 / 2;
    ASSERT_EQ(sum(), expected);
    const std::int64_t table = 2000 * 2000;
    ASSERT_GT(db->cachedPageBytes(), table);

    const int limitKiB = 512;
    // The cache's own bookkeeping comes on top of the pages it may keep.
    const std::int64_t ceiling = limitKiB * 1024 * 3 / 2;
    db->setPageCacheLimit(limitKiB);
    EXPECT_LT(db->cachedPageBytes(), ceiling);
    EXPECT_EQ(sum(), expected);
    EXPECT_LT(db->cachedPageBytes(), ceiling);

    db->setPageCacheLimit(LocalSQLiteDatabase::workingPageCacheKiB);
    EXPECT_EQ(sum(), expected);
    EXPECT_GT(db->cachedPageBytes(), table);
}

// A long log that the log's own thread moved into the file is started again there, not by the
// caller's next commit, which would sync the log's new header on the caller's thread (the
// window's, where a busy disk makes that sync wait): the header is new before the caller writes
// again, and the caller's next commit leaves it as it is. The rows and the file's user version stay.
TEST_F(LocalSQLiteDatabaseTest, ALongLogIsStartedAgainByItsOwnThreadNotByTheNextCommit)
{
    auto db = open();
    db->executeBatch("PRAGMA journal_mode = WAL; PRAGMA user_version = 7;"
                     "CREATE TABLE blobs (id INTEGER PRIMARY KEY, bytes BLOB);");
    const auto header = [&] {
        QFile log(path() + QStringLiteral("-wal"));
        return log.open(QIODevice::ReadOnly) ? log.read(32) : QByteArray();
    };
    const auto waitFor = [](const std::function<bool()>& condition) {
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
            if (condition())
                return true;
        }
        return condition();
    };
    // Longer than the log SQLite itself moves into the file: 1,200 pages in one commit.
    db->transaction(
        [&] {
            for (int i = 0; i < 1200; ++i)
                db->execute("INSERT INTO blobs (bytes) VALUES (zeroblob(3000))");
        },
        SQLiteDurability::syncedAfter);
    const QByteArray written = header();
    ASSERT_EQ(written.size(), 32);
    ASSERT_TRUE(waitFor([&] { return header() != written; })) << "the log's thread did not start the log again";
    const QByteArray restarted = header();
    db->transaction([&] { db->execute("INSERT INTO blobs (bytes) VALUES (zeroblob(10))"); },
        SQLiteDurability::syncedAfter);
    EXPECT_EQ(header(), restarted) << "the caller's commit started the log";
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM blobs"), 1201);
    EXPECT_EQ(db->scalarInt("PRAGMA user_version"), 7);
    db.reset();
    auto again = open();
    EXPECT_EQ(again->scalarInt("SELECT COUNT(*) FROM blobs"), 1201);
}

// The log's thread runs statements of its own on the connection; what a caller reads of its own
// failure afterwards stays the failure's words, not those of the other thread's success.
TEST_F(LocalSQLiteDatabaseTest, AFailureKeepsItsWordsAfterAnotherThreadUsesTheConnection)
{
    auto db = open();
    EXPECT_THROW(db->execute("INSERT INTO missing_table VALUES (1)"), PersistenceError);
    std::thread other([&] { db->scalarInt("SELECT 1"); });
    other.join();
    EXPECT_TRUE(db->lastErrorMessage().contains(QStringLiteral("missing_table"))) << qPrintable(db->lastErrorMessage());
}
