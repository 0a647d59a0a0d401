#pragma once

#include "persistence/SQLiteBinding.h"
#include "persistence/SQLiteRow.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
class RuntimeDiagnostics;

// readOnlyUntouched: read-only, and a file without a write-ahead log beside it is read as it
// stands, so no -wal or -shm file is left behind; such a connection does not see writes
// that other connections make after it opened.
enum class SQLiteOpenMode { readWrite, readOnly, readOnlyUntouched };

// How far a committed transaction must reach before its call returns. `durable`: the
// write-ahead log is on the disk (synchronous FULL), so a power loss keeps it. `derived`:
// data the next refresh recomputes; the log is written but not waited for (synchronous
// NORMAL), so a power loss may drop the last such commits, while a crash of the process
// drops nothing and the file stays whole either way. A later durable commit makes every
// earlier one durable too. `syncedAfter`: committed as `derived`, then the log is synced to the
// disk on a thread of the connection's own (see logSyncs), so the committing thread does not wait
// for the disk and a power loss drops at most the commits since the last sync. A connection that
// cannot sync its log apart (no log yet, or the log at the path is not its own) commits durably.
enum class SQLiteDurability { durable, derived, syncedAfter };

// The only code that talks to SQLite: one connection to one file, opened in serialized
// mode with a 3-second busy time-out and foreign keys on. Every failure throws
// PersistenceError::sqlite with SQLite's own message and records a content-free event with
// the result code in the runtime event log. Statements are prepared and finalized inside
// each call; nothing is cached between calls.
class LocalSQLiteDatabase final {
public:
    using Bindings = std::vector<SQLiteBinding>;
    using RowVisitor = std::function<void(const SQLiteRow&)>;

    static constexpr int busyTimeoutMilliseconds = 3000;
    // Added to a failure's message when the file could be written but its folder cannot.
    static constexpr const char* readOnlyFolderNote = "(the folder is read-only)";
    static constexpr qsizetype statementCacheCapacity = 128;

    LocalSQLiteDatabase(
        const QString& filePath, SQLiteOpenMode mode, std::shared_ptr<RuntimeDiagnostics> diagnostics);
    ~LocalSQLiteDatabase();
    LocalSQLiteDatabase(const LocalSQLiteDatabase&) = delete;
    LocalSQLiteDatabase& operator=(const LocalSQLiteDatabase&) = delete;

    // Runs every statement of the text in order (pragmas, schema scripts).
    void executeBatch(const QString& sql);
    // One statement that yields no row; a returned row is a failure.
    void execute(const QString& sql, const Bindings& bindings = {});
    // Calls the visitor for each result row in SQLite's order. An exception from the
    // visitor ends the query and reaches the caller unchanged.
    void query(const QString& sql, const Bindings& bindings, const RowVisitor& row);
    // Column 0 of the last row, or 0 when there is none.
    std::int64_t scalarInt(const QString& sql, const Bindings& bindings = {});
    // Runs the body inside BEGIN IMMEDIATE ... COMMIT and rolls back when anything fails;
    // the body's (or the COMMIT's) error is what reaches the caller. Transactions do not
    // nest: starting one inside another is a programming error.
    void transaction(const std::function<void()>& body, SQLiteDurability durability = SQLiteDurability::durable);
    bool isInTransaction() const { return m_transactionDepth > 0; }

    // The syncs of the log after `syncedAfter` commits, which are numbered from 1 in their order.
    // One sync runs at a time and covers every commit before it. `synced`: the last commit a sync
    // that went through covered; `failedThrough`: the last one a failed sync covered; `failures`:
    // how many failed; `failure`: SQLite's words for the last one, until a later sync goes through
    // (`lastFailure`: for good). A new connection (see exchangeConnection) numbers its commits anew.
    struct LogSyncs {
        std::uint64_t committed = 0;
        std::uint64_t synced = 0;
        std::uint64_t failedThrough = 0;
        std::uint64_t failures = 0;
        std::optional<QString> failure;
        QString lastFailure;
    };
    LogSyncs logSyncs() const;
    // Waits for the sync under way, then syncs on the calling thread what no sync has covered yet.
    LogSyncs syncLogNow();

    // Copies the whole database through SQLite's online backup into a new file at
    // `destinationPath`, waiting out a busy or locked source in 50 ms steps, 60 at most.
    void backup(const QString& destinationPath);

    // Rows changed by the last completed statement.
    std::int64_t changes() const;
    // The rowid of the row this connection inserted last.
    std::int64_t lastInsertRowID() const;
    // Counts the writing calls (execute, executeBatch, failed ones too) whose text names
    // `table`, so a reader that keeps rows of that table knows when anything may have
    // changed them through this connection. Several tables may be counted, each apart.
    void countWritesNaming(const QString& table)
    {
        for (const auto& watched : m_watchedTables) {
            if (watched.first == table)
                return;
        }
        m_watchedTables.emplace_back(table, 0);
    }
    // The count of the table counted first.
    std::uint64_t writesNamingCountedTable() const
    {
        return m_watchedTables.empty() ? 0 : m_watchedTables.front().second;
    }
    std::uint64_t writesNaming(const QString& table) const
    {
        for (const auto& watched : m_watchedTables) {
            if (watched.first == table)
                return watched.second;
        }
        return 0;
    }
    // Changes when another connection commits (not when this one does).
    std::int64_t dataVersion();
    // The transactions of this connection that were rolled back: what was written inside
    // one is gone again.
    std::uint64_t rollbacks() const { return m_rollbacks; }

    // Called with the table's name for every row this connection inserts, updates or deletes
    // (sqlite3's update hook); an empty function stops it. For measuring what a path writes.
    using RowWriteObserver = std::function<void(const char* table)>;
    void observeRowWrites(RowWriteObserver observer);

    // 0 prepares every statement anew (statements kept so far stay until the connection closes).
    void setStatementCacheCapacity(qsizetype capacity) { m_statementCacheCapacity = capacity; }
    // How many prepared statements the connection keeps.
    qsizetype cachedStatementCount() const { return m_statements.size(); }

    // The bytes the connection's page cache holds now, and giving back every page no statement
    // holds: a read after it finds the pages in the file again.
    std::int64_t cachedPageBytes() const;
    void releaseCachedPages() noexcept;
    // The most the page cache keeps, in KiB; lowering it frees the pages above it at once.
    // Every connection opens with the working size.
    static constexpr int workingPageCacheKiB = 65536;
    void setPageCacheLimit(int kib) noexcept;

    // Ends the connection now, once the log's sync under way is done; a writable one first moves
    // its log into the main file and empties it, so the file alone holds every row. Later calls fail as closed; a second
    // close does nothing.
    void close() noexcept;
    bool isOpen() const { return m_handle != nullptr; }

    // The path the connection was opened on.
    const QString& filePath() const { return m_filePath; }
    // Whether that path still names the file this connection has open (compared by the open
    // descriptor's inode), and the log's path the log it writes. SQLite goes on writing into a
    // file or log that was moved, replaced or removed while open, where nothing finds it again.
    struct FileStanding {
        bool fileMoved = false;
        bool logRemoved = false;
        friend bool operator==(const FileStanding&, const FileStanding&) = default;
    };
    FileStanding fileStanding();
    // Runs before every write outside a transaction (a transaction's BEGIN included), while no
    // statement of the connection is in use: it may exchange the connection, or throw, which
    // stops the write. Writes the check makes itself are not checked again.
    void checkBeforeWrites(std::function<void()> check) { m_writeCheck = std::move(check); }
    // Moves every page of the log into the file and empties the log. `busy`: a reader of another
    // connection kept it from finishing; `writeFailed`: the file could not take the pages (a full
    // disk, a failed write), which stay in the log; `failed`: the log could not be read whole.
    enum class CheckpointOutcome { done, busy, writeFailed, failed };
    CheckpointOutcome checkpoint() noexcept;
    // The same without waiting for the disk, for a file this program no longer uses (its rows
    // live on in a copy); the connection syncs nothing after it.
    CheckpointOutcome checkpointUnsynced() noexcept;
    // SQLite's words for the last failure of this connection, kept when it failed: the log's thread
    // may run statements on the connection before the caller reads them.
    QString lastErrorMessage() const { return m_lastFailure ? *m_lastFailure : message(); }
    // The device and inode of the file the connection opened (noted when it opened).
    std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity() const { return m_fileIdentity; }
    // When the connection opened, in the order of the process's opens and `nextOrder` calls: a file's
    // device and inode may be given to a new file once it is gone, but not while it is open.
    std::uint64_t openedOrder() const { return m_openedOrder; }
    static std::uint64_t nextOrder();
    // The device and inode of the log this connection writes, once it has one.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> logIdentity() const { return m_logIdentity; }
    // Like `backup`, but a few pages at a time, so that another thread may go on reading through
    // this connection meanwhile: each step holds the connection for a few milliseconds only. Safe
    // to call on one thread while another reads; no write may go through the connection meanwhile.
    void backupInSteps(const QString& destinationPath);
    // Closing deletes no file by its name from now on: the log and its index at the path may
    // belong to another file by then.
    void keepFilesAtClose() noexcept;
    // This object takes the other's connection and gives it its own (writes observed, cached
    // statements and settings go with their connection). Every table it counts writes of counts
    // one more, and a rollback more, so whatever was kept of earlier reads is read again.
    void exchangeConnection(LocalSQLiteDatabase& other);

private:
    struct CachedStatement {
        sqlite3_stmt* statement = nullptr;
        bool inUse = false;
    };
    // A statement for one call: from the cache when it is free, else a new one that the
    // call finalizes. Given back by `release`.
    struct Lease {
        sqlite3_stmt* statement = nullptr;
        CachedStatement* cached = nullptr;
    };
    class LeaseGuard;
    class LogSync;
    // The connection in use by a call (its statements, or a transaction from BEGIN to its end):
    // the log's thread writes through the connection only while no call uses it.
    struct ConnectionUse {
        std::shared_ptr<std::recursive_mutex> mutex;
        std::unique_lock<std::recursive_mutex> lock;
    };
    ConnectionUse inUse() const;
    // Whether the connection's log can be synced apart: its descriptor is opened on first use.
    bool syncsLogApart();

    Lease prepare(const QString& sql, const Bindings& bindings);
    void release(const Lease& lease);
    void finalizeCachedStatements();
    void bind(sqlite3_stmt* statement, const Bindings& bindings);
    [[noreturn]] void fail(int resultCode);
    void setSynchronous(SQLiteDurability durability);
    void restoreSynchronousFull() noexcept;
    QString message() const;
    QString withFolderNamed(const QString& text) const;
    void recordStatementFailure(int resultCode);

    void runWriteCheck();
    void noteLogIdentity();

    sqlite3* m_handle = nullptr;
    QString m_filePath;
    // The device and inode of the log at "<path>-wal" once the connection has one.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_logIdentity;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> m_fileIdentity;
    std::uint64_t m_openedOrder = 0;
    std::function<void()> m_writeCheck;
    bool m_checkingWrite = false;
    std::unique_ptr<RowWriteObserver> m_rowWriteObserver;
    std::unique_ptr<LogSync> m_logSync;
    // Goes with the handle (an exchange swaps both), shared with its log's thread.
    std::shared_ptr<std::recursive_mutex> m_connectionUse = std::make_shared<std::recursive_mutex>();
    // Held by pointer: a lease keeps its entry while a nested call may grow the table.
    QHash<QString, std::shared_ptr<CachedStatement>> m_statements;
    std::mutex m_statementsMutex; // the table and the in-use marks, for callers on several threads
    bool m_writable = false;
    std::shared_ptr<RuntimeDiagnostics> m_diagnostics;
    int m_transactionDepth = 0;
    // After a failed return to synchronous FULL: the next write outside a transaction sets it.
    bool m_restoresFullSynchronous = false;
    qsizetype m_statementCacheCapacity = statementCacheCapacity;
    std::vector<std::pair<QString, std::uint64_t>> m_watchedTables;
    std::uint64_t m_rollbacks = 0;
    std::optional<QString> m_lastFailure;
    void countWrite(const QString& sql)
    {
        for (auto& watched : m_watchedTables) {
            if (sql.contains(watched.first))
                ++watched.second;
        }
    }
};
