#include "persistence/LocalSQLiteDatabase.h"

#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/PersistenceError.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

const QString closedMessage = QStringLiteral("SQLite database is closed.");

// Waiting out another program's write lock. A statement waits up to the busy time-out once;
// after one such time-out the connection stops waiting, so a lock held for long costs the
// calling thread (the window's, for capture and refresh) one time-out, not one per
// statement. The first write that goes through waits again as before.
struct BusyWait {
    std::atomic_bool givenUp { false };
};

std::mutex busyWaitsMutex;
std::unordered_map<sqlite3*, std::unique_ptr<BusyWait>>& busyWaits()
{
    static std::unordered_map<sqlite3*, std::unique_ptr<BusyWait>> waits;
    return waits;
}

BusyWait* busyWait(sqlite3* handle)
{
    const std::lock_guard lock(busyWaitsMutex);
    const auto found = busyWaits().find(handle);
    return found == busyWaits().end() ? nullptr : found->second.get();
}

constexpr int busyStepMilliseconds = 10;

int waitWhileBusy(void* wait, int count)
{
    if (static_cast<BusyWait*>(wait)->givenUp.load())
        return 0;
    if (count * busyStepMilliseconds >= LocalSQLiteDatabase::busyTimeoutMilliseconds)
        return 0;
    sqlite3_sleep(busyStepMilliseconds);
    return 1;
}

void attachBusyWait(sqlite3* handle)
{
    auto wait = std::make_unique<BusyWait>();
    sqlite3_busy_handler(handle, waitWhileBusy, wait.get());
    const std::lock_guard lock(busyWaitsMutex);
    busyWaits()[handle] = std::move(wait);
}

void detachBusyWait(sqlite3* handle)
{
    sqlite3_busy_handler(handle, nullptr, nullptr);
    const std::lock_guard lock(busyWaitsMutex);
    busyWaits().erase(handle);
}

// A statement's outcome: a busy failure stops the waiting, a completed write resumes it.
void noteBusyOutcome(sqlite3* handle, int resultCode)
{
    BusyWait* wait = handle ? busyWait(handle) : nullptr;
    if (!wait)
        return;
    if ((resultCode & 0xff) == SQLITE_BUSY)
        wait->givenUp = true;
    else if (resultCode == SQLITE_OK || resultCode == SQLITE_DONE)
        wait->givenUp = false;
}

void forwardRowWrite(void* context, int, const char*, const char* table, sqlite3_int64)
{
    (*static_cast<LocalSQLiteDatabase::RowWriteObserver*>(context))(table);
}

} // namespace

// Gives the statement back on every path out of a call.
class LocalSQLiteDatabase::LeaseGuard {
public:
    LeaseGuard(LocalSQLiteDatabase& database, Lease lease)
        : m_database(database)
        , m_lease(lease)
    {
    }
    ~LeaseGuard() { m_database.release(m_lease); }
    LeaseGuard(const LeaseGuard&) = delete;
    LeaseGuard& operator=(const LeaseGuard&) = delete;
    sqlite3_stmt* statement() const { return m_lease.statement; }

private:
    LocalSQLiteDatabase& m_database;
    Lease m_lease;
};

// Syncs one log's descriptor after `syncedAfter` commits on a thread of its own, started with the
// first. A sync asked for while one runs waits for it and then covers every commit before it.
class LocalSQLiteDatabase::LogSync {
public:
    // `filePath` and `fileIdentity`: the database, whose log this thread also moves into it.
    // `connection`: the connection that writes, used here only while `connectionUse` is free.
    LogSync(int descriptor, std::shared_ptr<RuntimeDiagnostics> diagnostics, QByteArray filePath,
        std::optional<std::pair<std::uint64_t, std::uint64_t>> fileIdentity, sqlite3* connection,
        std::shared_ptr<std::recursive_mutex> connectionUse)
        : m_descriptor(descriptor)
        , m_diagnostics(std::move(diagnostics))
        , m_filePath(std::move(filePath))
        , m_fileIdentity(fileIdentity)
        , m_connection(connection)
        , m_connectionUse(std::move(connectionUse))
    {
    }
    // The last sync asked for is made before the thread ends.
    ~LogSync()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_syncing; });
        if (m_attempted < m_state.committed)
            syncOnce(lock);
        lock.unlock();
        if (m_checkpointer)
            sqlite3_close_v2(m_checkpointer);
        ::close(m_descriptor);
    }
    LogSync(const LogSync&) = delete;
    LogSync& operator=(const LogSync&) = delete;

    void noteCommit()
    {
        std::unique_lock lock(m_mutex);
        ++m_state.committed;
        if (!m_thread.joinable() && !m_stopping) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (...) {
                // No thread: the commit is synced here instead.
                m_changed.wait(lock, [&] { return !m_syncing; });
                syncOnce(lock);
                return;
            }
        }
        lock.unlock();
        m_changed.notify_all();
    }

    LocalSQLiteDatabase::LogSyncs state() const
    {
        const std::lock_guard lock(m_mutex);
        return m_state;
    }

    LocalSQLiteDatabase::LogSyncs syncNow()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_syncing; });
        if (m_attempted < m_state.committed)
            syncOnce(lock);
        return m_state;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            m_changed.wait(lock, [&] { return m_stopping || (!m_syncing && m_attempted < m_state.committed); });
            if (!m_syncing && m_attempted < m_state.committed)
                syncOnce(lock, !m_stopping);
            else if (m_stopping)
                return;
        }
    }

    // Called with the lock held, which the sync itself goes without.
    void syncOnce(std::unique_lock<std::mutex>& lock, bool mayCheckpoint = false)
    {
        const std::uint64_t target = m_state.committed;
        m_attempted = target;
        m_syncing = true;
        lock.unlock();
        const int error = ::fdatasync(m_descriptor) == 0 ? 0 : errno;
        if (error == 0 && mayCheckpoint)
            checkpointWhenLong();
        lock.lock();
        m_syncing = false;
        if (error == 0) {
            m_state.synced = target;
            m_state.failure.reset();
        } else {
            m_state.failedThrough = target;
            ++m_state.failures;
            // In SQLite's words, which say the cause the user is told.
            const int code = error == ENOSPC || error == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_FSYNC;
            m_state.failure = QString::fromUtf8(sqlite3_errstr(code));
            m_state.lastFailure = *m_state.failure;
            if (m_diagnostics)
                m_diagnostics->record(RuntimeDiagnosticEvent::sqliteStatementFailed, code);
        }
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }

    // SQLite's own move of a long log into the file, which syncs both, is off on the connection
    // that writes (it would run inside a commit); it runs here instead, through a connection of
    // this thread, and never waits for the connections that read or write.
    void checkpointWhenLong()
    {
        if (m_logFrames.load() < checkpointLogFrames)
            return;
        if (!m_checkpointer) {
            struct stat file {};
            sqlite3* handle = nullptr;
            if (sqlite3_open_v2(m_filePath.constData(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr)
                    != SQLITE_OK
                || ::stat(m_filePath.constData(), &file) != 0 || !m_fileIdentity
                || std::pair<std::uint64_t, std::uint64_t>(file.st_dev, file.st_ino) != *m_fileIdentity
                || !logAtPathIsOwn()) {
                // Not the file the connection writes (moved or replaced since): left to SQLite's close.
                sqlite3_close_v2(handle);
                return;
            }
            // A read opens the log: until then the connection does not know the file keeps one. The
            // log it opened by name must be the one synced here (not one put at the path since):
            // it would move another log's frames into the file.
            if (sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK
                || !logAtPathIsOwn()) {
                int persist = 1;
                sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
                sqlite3_close_v2(handle);
                return;
            }
            // It never deletes the log by its name: by the time it closes, that name may be another file's.
            int persist = 1;
            sqlite3_file_control(handle, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
            m_checkpointer = handle;
        }
        int logFrames = -1;
        int movedFrames = -1;
        const int result
            = sqlite3_wal_checkpoint_v2(m_checkpointer, "main", SQLITE_CHECKPOINT_PASSIVE, &logFrames, &movedFrames);
        if (result != SQLITE_OK && (result & 0xff) != SQLITE_BUSY && m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::sqliteStatementFailed, result);
        if (result == SQLITE_OK && logFrames > 0 && movedFrames == logFrames)
            restartLog();
    }

    // With every frame in the file, the next commit starts the log again from its beginning, and
    // SQLite syncs the log's new header inside that commit, on the committing thread: the window's,
    // where a busy disk makes that sync wait for another program's data. The log is started again
    // here instead, by a commit of the writing connection itself (its own commits leave what its
    // reads kept valid) that rewrites the user version the file already has; only while no call
    // uses the connection, and without waiting for another program's write lock. Otherwise the
    // next commit starts the log, as before.
    void restartLog()
    {
        std::unique_lock use(*m_connectionUse, std::try_to_lock);
        if (!use.owns_lock() || !sqlite3_get_autocommit(m_connection))
            return;
        BusyWait* wait = busyWait(m_connection);
        const bool waited = wait && !wait->givenUp.exchange(true);
        if (sqlite3_exec(m_connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            std::optional<int> version;
            sqlite3_stmt* read = nullptr;
            if (sqlite3_prepare_v2(m_connection, "PRAGMA user_version", -1, &read, nullptr) == SQLITE_OK
                && sqlite3_step(read) == SQLITE_ROW)
                version = sqlite3_column_int(read, 0);
            sqlite3_finalize(read);
            const QByteArray rewrite = "PRAGMA user_version = " + QByteArray::number(version.value_or(0));
            if (!version || sqlite3_exec(m_connection, rewrite.constData(), nullptr, nullptr, nullptr) != SQLITE_OK
                || sqlite3_exec(m_connection, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (waited)
            wait->givenUp = false;
    }

    // Whether the log at the path is the one this thread syncs.
    bool logAtPathIsOwn() const
    {
        struct stat own {};
        struct stat atPath {};
        return ::fstat(m_descriptor, &own) == 0 && ::stat((m_filePath + "-wal").constData(), &atPath) == 0
            && own.st_dev == atPath.st_dev && own.st_ino == atPath.st_ino;
    }

public:
    // SQLite's own default length of a log it moves into the file.
    static constexpr int checkpointLogFrames = 1000;
    // The frames in the log after each commit of the connection (SQLite's log hook, which takes
    // the place of its own moves), on the committing thread.
    static int noteLogFrames(void* sync, sqlite3*, const char*, int frames)
    {
        static_cast<LogSync*>(sync)->m_logFrames = frames;
        return SQLITE_OK;
    }

private:
    std::atomic<int> m_logFrames { 0 };
    const int m_descriptor;
    const std::shared_ptr<RuntimeDiagnostics> m_diagnostics;
    const QByteArray m_filePath;
    const std::optional<std::pair<std::uint64_t, std::uint64_t>> m_fileIdentity;
    sqlite3* m_checkpointer = nullptr;
    sqlite3* const m_connection;
    const std::shared_ptr<std::recursive_mutex> m_connectionUse;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    LocalSQLiteDatabase::LogSyncs m_state;
    std::uint64_t m_attempted = 0;
    bool m_syncing = false;
    bool m_stopping = false;
    std::thread m_thread;
};

LocalSQLiteDatabase::LocalSQLiteDatabase(
    const QString& filePath, SQLiteOpenMode mode, std::shared_ptr<RuntimeDiagnostics> diagnostics)
    : m_filePath(filePath)
    , m_diagnostics(std::move(diagnostics))
{
    // An untouched read (the replay's, its only user) serves one thread at a time, so it reads
    // a heavy day without taking the connection's lock on every column.
    int flags = mode == SQLiteOpenMode::readWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX
        : mode == SQLiteOpenMode::readOnly        ? SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX
                                                  : SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    QByteArray name = QFile::encodeName(filePath);
    // A read-only connection to a WAL file creates the -wal and -shm files and cannot remove
    // them; without a log the file holds everything, so it is read as immutable instead.
    if (mode == SQLiteOpenMode::readOnlyUntouched && !QFileInfo::exists(filePath + QStringLiteral("-wal"))) {
        name = QUrl::fromLocalFile(QFileInfo(filePath).absoluteFilePath()).toEncoded() + "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
    if (result != SQLITE_OK || !handle) {
        if (m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::sqliteOpenFailed, result);
        const QString text = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                    : QStringLiteral("Unable to open SQLite database.");
        sqlite3_close(handle);
        throw PersistenceError::sqlite(text);
    }
    // SQLite opens a file it may not write read-only without a word; a writable connection
    // that cannot write fails here instead, before it reads or makes anything beside the file.
    if (mode == SQLiteOpenMode::readWrite && sqlite3_db_readonly(handle, "main") == 1) {
        if (m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::sqliteOpenFailed, SQLITE_READONLY);
        sqlite3_close(handle);
        throw PersistenceError::sqlite(QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY)));
    }
    m_handle = handle;
    m_writable = mode == SQLiteOpenMode::readWrite;
    attachBusyWait(m_handle);
    try {
        if (mode != SQLiteOpenMode::readWrite)
            executeBatch(QStringLiteral("PRAGMA query_only = ON;"));
        executeBatch(QStringLiteral("PRAGMA foreign_keys = ON;"));
        // Stated, not left to the library's build: a commit returns once it is on the disk.
        if (mode == SQLiteOpenMode::readWrite)
            executeBatch(QStringLiteral("PRAGMA synchronous = FULL;"));
        // Whole-table reads (the project catalog and detail, the correction signals) read
        // every block page; a page cache of 64 MiB keeps them in memory between reads.
        // The file is not memory-mapped: an I/O error or a truncated file must stay an
        // error, not a signal that ends the process.
        executeBatch(QStringLiteral("PRAGMA cache_size = -%1;").arg(workingPageCacheKiB));
    } catch (...) {
        detachBusyWait(m_handle);
        sqlite3_close(m_handle);
        m_handle = nullptr;
        throw;
    }
    if (m_writable)
        noteLogIdentity();
    m_openedOrder = nextOrder();
    struct stat status {};
    if (::stat(QFile::encodeName(m_filePath).constData(), &status) == 0)
        m_fileIdentity = std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

LocalSQLiteDatabase::~LocalSQLiteDatabase() { close(); }

std::uint64_t LocalSQLiteDatabase::nextOrder()
{
    static std::atomic<std::uint64_t> order { 0 };
    return ++order;
}

void LocalSQLiteDatabase::observeRowWrites(RowWriteObserver observer)
{
    if (!m_handle)
        return;
    if (!observer) {
        sqlite3_update_hook(m_handle, nullptr, nullptr);
        m_rowWriteObserver.reset();
        return;
    }
    m_rowWriteObserver = std::make_unique<RowWriteObserver>(std::move(observer));
    sqlite3_update_hook(m_handle, forwardRowWrite, m_rowWriteObserver.get());
}

void LocalSQLiteDatabase::noteLogIdentity()
{
    struct stat status {};
    if (::stat(QFile::encodeName(m_filePath + QStringLiteral("-wal")).constData(), &status) == 0)
        m_logIdentity = std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino);
}

LocalSQLiteDatabase::FileStanding LocalSQLiteDatabase::fileStanding()
{
    FileStanding standing;
    if (!m_handle)
        return standing;
    // SQLite compares the inode of its open descriptor with the one the path names now.
    int moved = 0;
    if (sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK)
        standing.fileMoved = moved != 0;
    if (!m_logIdentity) {
        // The log appears with the first write; from then on the connection keeps it open.
        noteLogIdentity();
        return standing;
    }
    struct stat status {};
    const bool present = ::stat(QFile::encodeName(m_filePath + QStringLiteral("-wal")).constData(), &status) == 0;
    standing.logRemoved = !present
        || std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino) != *m_logIdentity;
    return standing;
}

void LocalSQLiteDatabase::runWriteCheck()
{
    if (!m_writeCheck || m_checkingWrite || m_transactionDepth > 0)
        return;
    m_checkingWrite = true;
    try {
        m_writeCheck();
    } catch (...) {
        m_checkingWrite = false;
        throw;
    }
    m_checkingWrite = false;
}

LocalSQLiteDatabase::CheckpointOutcome LocalSQLiteDatabase::checkpoint() noexcept
{
    if (!m_handle)
        return CheckpointOutcome::failed;
    const ConnectionUse use = inUse();
    const int result = sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    noteBusyOutcome(m_handle, result);
    if (result == SQLITE_OK)
        return CheckpointOutcome::done;
    recordStatementFailure(result);
    m_lastFailure = message();
    const int primary = result & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return CheckpointOutcome::busy;
    // The call answers the primary code; what failed is in the extended one.
    const int extended = sqlite3_extended_errcode(m_handle);
    if (primary == SQLITE_FULL || primary == SQLITE_NOMEM || extended == SQLITE_IOERR_WRITE
        || extended == SQLITE_IOERR_FSYNC || extended == SQLITE_IOERR_DIR_FSYNC || extended == SQLITE_IOERR_TRUNCATE)
        return CheckpointOutcome::writeFailed;
    return CheckpointOutcome::failed;
}

LocalSQLiteDatabase::CheckpointOutcome LocalSQLiteDatabase::checkpointUnsynced() noexcept
{
    if (!m_handle)
        return CheckpointOutcome::failed;
    // Left so: the connection writes nothing more to that file.
    sqlite3_exec(m_handle, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    return checkpoint();
}

void LocalSQLiteDatabase::keepFilesAtClose() noexcept
{
    if (!m_handle)
        return;
    int persist = 1;
    sqlite3_file_control(m_handle, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
}

void LocalSQLiteDatabase::exchangeConnection(LocalSQLiteDatabase& other)
{
    Q_ASSERT(m_transactionDepth == 0 && other.m_transactionDepth == 0);
    {
        const std::scoped_lock lock(m_statementsMutex, other.m_statementsMutex);
        std::swap(m_statements, other.m_statements);
    }
    std::swap(m_handle, other.m_handle);
    std::swap(m_connectionUse, other.m_connectionUse);
    std::swap(m_filePath, other.m_filePath);
    std::swap(m_logIdentity, other.m_logIdentity);
    std::swap(m_fileIdentity, other.m_fileIdentity);
    std::swap(m_openedOrder, other.m_openedOrder);
    std::swap(m_writable, other.m_writable);
    std::swap(m_restoresFullSynchronous, other.m_restoresFullSynchronous);
    std::swap(m_lastFailure, other.m_lastFailure);
    std::swap(m_logSync, other.m_logSync);
    // Each object's observer follows it onto its new connection.
    for (LocalSQLiteDatabase* database : { this, &other }) {
        if (!database->m_handle)
            continue;
        if (database->m_rowWriteObserver)
            sqlite3_update_hook(database->m_handle, forwardRowWrite, database->m_rowWriteObserver.get());
        else
            sqlite3_update_hook(database->m_handle, nullptr, nullptr);
    }
    for (auto& watched : m_watchedTables)
        ++watched.second;
    ++m_rollbacks;
}

void LocalSQLiteDatabase::close() noexcept
{
    if (m_handle && m_logSync)
        sqlite3_wal_hook(m_handle, nullptr, nullptr);
    m_logSync.reset();
    finalizeCachedStatements();
    if (!m_handle)
        return;
    if (m_writable)
        sqlite3_exec(m_handle, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr);
    // close_v2 still ends the connection once a statement another thread holds is done.
    detachBusyWait(m_handle);
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

// A connection with statements left unfinalized cannot close; every path that closes the
// handle finalizes the cache first.
void LocalSQLiteDatabase::finalizeCachedStatements()
{
    for (const auto& cached : std::as_const(m_statements))
        sqlite3_finalize(cached->statement);
    m_statements.clear();
}

QString LocalSQLiteDatabase::message() const
{
    return m_handle ? withFolderNamed(QString::fromUtf8(sqlite3_errmsg(m_handle))) : closedMessage;
}

QString LocalSQLiteDatabase::withFolderNamed(const QString& text) const
{
    // SQLite says the same for a read-only file and for a folder where no log can be made; the
    // folder is named, so that what the user is told points at it.
    if (m_handle && sqlite3_extended_errcode(m_handle) == SQLITE_READONLY_DIRECTORY)
        return text + QLatin1String(" ") + QLatin1String(readOnlyFolderNote);
    return text;
}

void LocalSQLiteDatabase::recordStatementFailure(int resultCode)
{
    if (m_diagnostics)
        m_diagnostics->record(RuntimeDiagnosticEvent::sqliteStatementFailed, resultCode);
}

void LocalSQLiteDatabase::fail(int resultCode)
{
    noteBusyOutcome(m_handle, resultCode);
    recordStatementFailure(resultCode);
    m_lastFailure = message();
    throw PersistenceError::sqlite(*m_lastFailure);
}

LocalSQLiteDatabase::ConnectionUse LocalSQLiteDatabase::inUse() const
{
    ConnectionUse use { m_connectionUse, {} };
    use.lock = std::unique_lock(*use.mutex);
    return use;
}

void LocalSQLiteDatabase::executeBatch(const QString& sql)
{
    runWriteCheck();
    const ConnectionUse use = inUse();
    countWrite(sql);
    char* error = nullptr;
    const int result = sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &error);
    noteBusyOutcome(m_handle, result);
    if (result == SQLITE_OK)
        return;
    recordStatementFailure(result);
    const QString text = error ? withFolderNamed(QString::fromUtf8(error)) : message();
    sqlite3_free(error);
    m_lastFailure = text;
    throw PersistenceError::sqlite(text);
}

LocalSQLiteDatabase::Lease LocalSQLiteDatabase::prepare(const QString& sql, const Bindings& bindings)
{
    Lease lease;
    std::unique_lock lock(m_statementsMutex);
    const auto found = m_statements.find(sql);
    if (found != m_statements.end() && !(*found)->inUse) {
        lease = { (*found)->statement, found->get() };
    } else {
        sqlite3_stmt* statement = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const int result = sqlite3_prepare_v2(m_handle, utf8.constData(), -1, &statement, nullptr);
        if (result != SQLITE_OK || !statement) {
            sqlite3_finalize(statement);
            fail(result);
        }
        lease.statement = statement;
        if (found == m_statements.end() && m_statements.size() < m_statementCacheCapacity)
            lease.cached
                = m_statements
                      .insert(sql, std::make_shared<CachedStatement>(CachedStatement { statement, false }))
                      ->get();
    }
    if (lease.cached)
        lease.cached->inUse = true;
    lock.unlock();
    try {
        bind(lease.statement, bindings);
    } catch (...) {
        release(lease);
        throw;
    }
    return lease;
}

void LocalSQLiteDatabase::release(const Lease& lease)
{
    if (!lease.cached) {
        sqlite3_finalize(lease.statement);
        return;
    }
    // Reset ends the statement's read; its result repeats the step's error, which the call
    // has already reported.
    sqlite3_reset(lease.statement);
    sqlite3_clear_bindings(lease.statement);
    const std::lock_guard lock(m_statementsMutex);
    lease.cached->inUse = false;
}

void LocalSQLiteDatabase::bind(sqlite3_stmt* statement, const Bindings& bindings)
{
    int index = 1;
    for (const SQLiteBinding& binding : bindings) {
        int result = SQLITE_OK;
        const auto& value = binding.value();
        if (const auto* text = std::get_if<QString>(&value)) {
            const QByteArray utf8 = text->toUtf8();
            result = sqlite3_bind_text64(statement, index, utf8.constData(),
                static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            result = sqlite3_bind_int64(statement, index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            result = sqlite3_bind_double(statement, index, *real);
        } else {
            result = sqlite3_bind_null(statement, index);
        }
        // A bind failure is the caller's mistake, not an operational event: not recorded.
        if (result != SQLITE_OK)
            throw PersistenceError::sqlite(message());
        ++index;
    }
}

void LocalSQLiteDatabase::setSynchronous(SQLiteDurability durability)
{
    const bool full = durability == SQLiteDurability::durable;
    const char* sql = full ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL";
    const int result = sqlite3_exec(m_handle, sql, nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        fail(result);
    if (full)
        m_restoresFullSynchronous = false;
}

void LocalSQLiteDatabase::execute(const QString& sql, const Bindings& bindings)
{
    runWriteCheck();
    const ConnectionUse use = inUse();
    if (m_restoresFullSynchronous && m_transactionDepth == 0 && m_handle)
        setSynchronous(SQLiteDurability::durable);
    countWrite(sql);
    const LeaseGuard guard(*this, prepare(sql, bindings));
    const int result = sqlite3_step(guard.statement());
    if (result != SQLITE_DONE)
        fail(result);
    noteBusyOutcome(m_handle, result);
}

void LocalSQLiteDatabase::query(const QString& sql, const Bindings& bindings, const RowVisitor& row)
{
    const ConnectionUse use = inUse();
    const LeaseGuard guard(*this, prepare(sql, bindings));
    const SQLiteRow current(guard.statement());
    int result = sqlite3_step(guard.statement());
    while (result == SQLITE_ROW) {
        row(current);
        result = sqlite3_step(guard.statement());
    }
    if (result != SQLITE_DONE)
        fail(result);
}

std::int64_t LocalSQLiteDatabase::scalarInt(const QString& sql, const Bindings& bindings)
{
    const ConnectionUse use = inUse();
    const LeaseGuard guard(*this, prepare(sql, bindings));
    std::int64_t value = 0;
    int result = sqlite3_step(guard.statement());
    while (result == SQLITE_ROW) {
        value = sqlite3_column_int64(guard.statement(), 0);
        result = sqlite3_step(guard.statement());
    }
    if (result != SQLITE_DONE)
        fail(result);
    return value;
}

bool LocalSQLiteDatabase::syncsLogApart()
{
    if (m_logSync)
        return true;
    if (!m_handle || !m_writable)
        return false;
    if (!m_logIdentity)
        noteLogIdentity();
    if (!m_logIdentity)
        return false;
    // A descriptor of its own on the connection's log: syncing it syncs the file SQLite writes.
    const int descriptor = ::open(QFile::encodeName(m_filePath + QStringLiteral("-wal")).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    if (::fstat(descriptor, &status) != 0
        || std::pair<std::uint64_t, std::uint64_t>(status.st_dev, status.st_ino) != *m_logIdentity) {
        ::close(descriptor);
        return false;
    }
    m_logSync = std::make_unique<LogSync>(
        descriptor, m_diagnostics, QFile::encodeName(m_filePath), m_fileIdentity, m_handle, m_connectionUse);
    // The log's thread moves it into the file from now on (see LogSync::checkpointWhenLong).
    sqlite3_wal_hook(m_handle, &LogSync::noteLogFrames, m_logSync.get());
    return true;
}

LocalSQLiteDatabase::LogSyncs LocalSQLiteDatabase::logSyncs() const
{
    return m_logSync ? m_logSync->state() : LogSyncs {};
}

LocalSQLiteDatabase::LogSyncs LocalSQLiteDatabase::syncLogNow()
{
    return m_logSync ? m_logSync->syncNow() : LogSyncs {};
}

void LocalSQLiteDatabase::transaction(const std::function<void()>& body, SQLiteDurability durability)
{
    Q_ASSERT_X(m_transactionDepth == 0, "LocalSQLiteDatabase::transaction", "transactions do not nest");
    const bool outermost = m_writable && m_transactionDepth == 0;
    // The check may exchange the connection, and with it the log to sync: it runs before the
    // log is chosen (and once more, finding nothing new, at BEGIN).
    if (durability == SQLiteDurability::syncedAfter && outermost)
        runWriteCheck();
    const bool syncedAfter = durability == SQLiteDurability::syncedAfter && outermost && syncsLogApart();
    const ConnectionUse use = inUse();
    const bool derived = (durability == SQLiteDurability::derived && outermost) || syncedAfter;
    if (derived && m_handle)
        setSynchronous(SQLiteDurability::derived);
    // Without assertions a nested call still fails here, at SQLite's BEGIN.
    try {
        execute(QStringLiteral("BEGIN IMMEDIATE TRANSACTION"));
    } catch (...) {
        if (derived)
            restoreSynchronousFull();
        throw;
    }
    ++m_transactionDepth;
    std::exception_ptr failure;
    try {
        body();
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        failure = std::current_exception();
    }
    --m_transactionDepth;
    if (!failure) {
        if (derived)
            restoreSynchronousFull();
        if (syncedAfter && (m_logSync || syncsLogApart()))
            m_logSync->noteCommit();
        else if (m_logSync && outermost)
            m_logSync->noteCommit(); // its thread also moves the log into the file when it is long
        return;
    }
    // Roll back; an error of the rollback itself never replaces the one that caused it.
    ++m_rollbacks;
    sqlite3_stmt* rollback = nullptr;
    if (sqlite3_prepare_v2(m_handle, "ROLLBACK", -1, &rollback, nullptr) == SQLITE_OK && rollback) {
        const int result = sqlite3_step(rollback);
        if (result != SQLITE_DONE)
            recordStatementFailure(result);
    } else {
        recordStatementFailure(sqlite3_errcode(m_handle));
    }
    sqlite3_finalize(rollback);
    if (derived)
        restoreSynchronousFull();
    std::rethrow_exception(failure);
}

// Every other write is durable again; a failure here is retried before the next write
// instead of replacing the transaction's outcome.
void LocalSQLiteDatabase::restoreSynchronousFull() noexcept
{
    if (!m_handle)
        return;
    const int result = sqlite3_exec(m_handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    m_restoresFullSynchronous = result != SQLITE_OK;
    if (m_restoresFullSynchronous)
        recordStatementFailure(result);
}

std::int64_t LocalSQLiteDatabase::dataVersion() { return scalarInt(QStringLiteral("PRAGMA data_version")); }

std::int64_t LocalSQLiteDatabase::cachedPageBytes() const
{
    int current = 0;
    int highwater = 0;
    if (!m_handle || sqlite3_db_status(m_handle, SQLITE_DBSTATUS_CACHE_USED, &current, &highwater, 0) != SQLITE_OK)
        return 0;
    return current;
}

void LocalSQLiteDatabase::releaseCachedPages() noexcept
{
    if (m_handle)
        sqlite3_db_release_memory(m_handle);
}

void LocalSQLiteDatabase::setPageCacheLimit(int kib) noexcept
{
    if (!m_handle)
        return;
    // A failure leaves the limit as it was; nothing is lost, so it is only recorded.
    const QByteArray sql = "PRAGMA cache_size = -" + QByteArray::number(kib);
    const int result = sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        recordStatementFailure(result);
}

std::int64_t LocalSQLiteDatabase::changes() const { return m_handle ? sqlite3_changes64(m_handle) : 0; }

std::int64_t LocalSQLiteDatabase::lastInsertRowID() const
{
    return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0;
}

void LocalSQLiteDatabase::backup(const QString& destinationPath)
{
    sqlite3* destination = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(destinationPath).constData(), &destination,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    const auto destinationMessage = [&] {
        return destination ? QString::fromUtf8(sqlite3_errmsg(destination))
                           : QStringLiteral("cannot create snapshot");
    };
    if (opened != SQLITE_OK || !destination) {
        if (m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::sqliteOpenFailed, opened);
        const QString text = destinationMessage();
        sqlite3_close(destination);
        throw PersistenceError::sqlite(text);
    }
    sqlite3_backup* backup = sqlite3_backup_init(destination, "main", m_handle, "main");
    if (!backup) {
        const int code = sqlite3_errcode(destination);
        const QString text = destinationMessage();
        sqlite3_close(destination);
        recordStatementFailure(code);
        throw PersistenceError::sqlite(text);
    }
    int stepped = sqlite3_backup_step(backup, -1);
    for (int retry = 0; retry < 60 && (stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED); ++retry) {
        sqlite3_sleep(50);
        stepped = sqlite3_backup_step(backup, -1);
    }
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        const QString text = destinationMessage();
        sqlite3_close(destination);
        recordStatementFailure(stepped != SQLITE_DONE ? stepped : finished);
        throw PersistenceError::sqlite(text);
    }
    sqlite3_close(destination);
}

void LocalSQLiteDatabase::backupInSteps(const QString& destinationPath)
{
    // A step of 256 pages (1 MiB at the usual page size) holds the source connection for a
    // few milliseconds; its other users wait at most that long.
    constexpr int pagesPerStep = 256;
    sqlite3* destination = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(destinationPath).constData(), &destination,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (opened != SQLITE_OK || !destination) {
        const QString text = destination ? QString::fromUtf8(sqlite3_errmsg(destination))
                                         : QStringLiteral("cannot create the copy");
        sqlite3_close(destination);
        throw PersistenceError::sqlite(text);
    }
    sqlite3_backup* backup = m_handle ? sqlite3_backup_init(destination, "main", m_handle, "main") : nullptr;
    if (!backup) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(destination));
        sqlite3_close(destination);
        throw PersistenceError::sqlite(text);
    }
    int stepped = SQLITE_OK;
    int waits = 0;
    while (true) {
        stepped = sqlite3_backup_step(backup, pagesPerStep);
        if (stepped == SQLITE_OK)
            continue;
        if ((stepped == SQLITE_BUSY || stepped == SQLITE_LOCKED) && ++waits <= 60) {
            sqlite3_sleep(50);
            continue;
        }
        break;
    }
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK) {
        const QString text = QString::fromUtf8(sqlite3_errstr(stepped != SQLITE_DONE ? stepped : finished));
        sqlite3_close(destination);
        throw PersistenceError::sqlite(text);
    }
    // A copy lands in the rollback journal's mode; it is put in the log's mode here, so that the
    // first write of the connection that takes it over has no whole-file work left to do.
    const int logged = sqlite3_exec(destination, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
    const QString text = QString::fromUtf8(sqlite3_errmsg(destination));
    sqlite3_close(destination);
    if (logged != SQLITE_OK)
        throw PersistenceError::sqlite(text);
    // On the disk before it is handed over: the next commit's sync (on the window's thread) would
    // otherwise wait for the whole copy to be written out.
    const int descriptor = ::open(QFile::encodeName(destinationPath).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}
