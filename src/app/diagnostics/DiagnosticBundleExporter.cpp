#include "app/diagnostics/DiagnosticBundleExporter.h"

#include "app/update/AppBundleInfo.h"
#include "core/BackgroundPool.h"
#include "core/Json.h"
#include "core/PrivateFiles.h"
#include "core/StoredTimestamp.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

using Error = DiagnosticBundleExportError;

const QString packageFolderName = QStringLiteral("Pallamo-Diagnostic");
const QString stagingPrefix = QStringLiteral("Pallamo-Diagnostic-");

QString uuidUpper(const QUuid& id) { return id.toString(QUuid::WithoutBraces).toUpper(); }

QString snapshotFileName(const DiagnosticPackageScope& scope)
{
    return scope.kind == DiagnosticPackageScope::Kind::complete ? QStringLiteral("pallamo.sqlite")
                                                                : QStringLiteral("pallamo-scoped.sqlite");
}

[[noreturn]] void failFileSystem(const QString& what, int error)
{
    throw Error(
        Error::Kind::fileSystem, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)));
}

// A new file readable by its owner only, written whole.
void writePrivateFile(const QString& path, const QByteArray& content)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        failFileSystem(QFileInfo(path).fileName(), errno);
    qsizetype written = 0;
    while (written < content.size()) {
        const ssize_t n
            = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            failFileSystem(QFileInfo(path).fileName(), error);
        }
        written += n;
    }
    if (::close(fd) != 0)
        failFileSystem(QFileInfo(path).fileName(), errno);
}

void makePrivateFolder(const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        failFileSystem(QFileInfo(path).fileName(), errno);
}

// --- SQLite -----------------------------------------------------------------------------

[[noreturn]] void failSQLite(sqlite3* db, const char* fallback)
{
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromLatin1(fallback);
    throw Error(Error::Kind::sqlite, text);
}

struct Connection {
    sqlite3* db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close(db);
    }
};

void execute(sqlite3* db, const char* sql, const std::vector<QByteArray>& bindings = {})
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        failSQLite(db, "");
    int index = 1;
    for (const QByteArray& text : bindings)
        sqlite3_bind_text(
            statement, index++, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    const int step = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (step != SQLITE_DONE)
        failSQLite(db, "");
}

void execute(sqlite3* db, const QByteArray& sql, const std::vector<QByteArray>& bindings = {})
{
    execute(db, sql.constData(), bindings);
}

bool tableExists(sqlite3* db, const QByteArray& table)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? LIMIT 1", -1,
            &statement, nullptr)
        != SQLITE_OK)
        failSQLite(db, "");
    sqlite3_bind_text(statement, 1, table.constData(), static_cast<int>(table.size()), SQLITE_TRANSIENT);
    const bool found = sqlite3_step(statement) == SQLITE_ROW;
    sqlite3_finalize(statement);
    return found;
}

QByteArray quotedName(const QByteArray& name)
{
    QByteArray quoted = name;
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

bool columnExists(sqlite3* db, const QByteArray& table, const QByteArray& column)
{
    if (!tableExists(db, table))
        return false;
    sqlite3_stmt* statement = nullptr;
    const QByteArray sql = "PRAGMA table_info(" + quotedName(table) + ")";
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK)
        failSQLite(db, "");
    bool found = false;
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            sqlite3_finalize(statement);
            failSQLite(db, "");
        }
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (name && column == name) {
            found = true;
            break;
        }
    }
    sqlite3_finalize(statement);
    return found;
}

std::vector<QByteArray> userTableNames(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'", -1,
            &statement, nullptr)
        != SQLITE_OK)
        failSQLite(db, "");
    std::vector<QByteArray> names;
    for (;;) {
        const int step = sqlite3_step(statement);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW) {
            sqlite3_finalize(statement);
            failSQLite(db, "");
        }
        if (const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
            names.emplace_back(name);
    }
    sqlite3_finalize(statement);
    return names;
}

void useDeleteJournalMode(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA journal_mode = DELETE", -1, &statement, nullptr) != SQLITE_OK)
        failSQLite(db, "");
    bool switched = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        switched = mode && QByteArray(mode).toLower() == "delete";
    }
    sqlite3_finalize(statement);
    if (!switched)
        throw Error(Error::Kind::sqlite, QStringLiteral("cannot isolate scoped snapshot journal"));
}

void verifyIntegrity(sqlite3* db, const char* failure)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &statement, nullptr) != SQLITE_OK)
        failSQLite(db, "");
    bool ok = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        ok = text && QByteArray(text) == "ok";
    }
    sqlite3_finalize(statement);
    if (!ok)
        throw Error(Error::Kind::sqlite, QString::fromLatin1(failure));
}

void deleteOutsideOverlap(sqlite3* db, const QByteArray& table, const QByteArray& startColumn,
    const QByteArray& endColumn, const QByteArray& start, const QByteArray& end)
{
    if (!tableExists(db, table))
        return;
    const QByteArray sql = "DELETE FROM " + table + "\nWHERE " + startColumn + " >= ?\n   OR (" + endColumn
        + " IS NULL AND " + startColumn + " < ?)\n   OR (" + endColumn + " IS NOT NULL AND " + endColumn
        + " <= ?)";
    execute(db, sql, { end, start, start });
}

const std::vector<QByteArray>& retainedTables()
{
    static const std::vector<QByteArray> tables { "schema_migrations", "profiles", "projects",
        "activity_events", "recognition_rules", "time_blocks", "project_affinity_observations",
        "focus_sessions", "break_sessions", "settings" };
    return tables;
}

// --- JSON -------------------------------------------------------------------------------

QJsonObject snapshotJson(const RuntimeDiagnosticSnapshot& snapshot)
{
    QJsonArray entries;
    for (const RuntimeDiagnosticEntry& entry : snapshot.entries) {
        QJsonObject object;
        object.insert(QStringLiteral("at"), Json::dateText(entry.at));
        object.insert(QStringLiteral("session"), uuidUpper(entry.session));
        object.insert(QStringLiteral("event"), Json::enumName(entry.event));
        if (entry.sqliteCode)
            object.insert(QStringLiteral("sqliteCode"), *entry.sqliteCode);
        entries.append(object);
    }
    QJsonObject object;
    object.insert(QStringLiteral("entries"), entries);
    object.insert(QStringLiteral("storageAvailable"), snapshot.storageAvailable);
    object.insert(QStringLiteral("droppedEvents"), static_cast<qint64>(snapshot.droppedEvents));
    return object;
}

QString utcSeconds(const QDateTime& moment) { return Json::dateText(moment); }

} // namespace

DiagnosticBundleExportError::DiagnosticBundleExportError(Kind kind, QString text)
    : std::runtime_error("diagnostic export failed")
    , m_kind(kind)
    , m_text(std::move(text))
{
}

QString DiagnosticBundleExportError::description() const
{
    switch (m_kind) {
    case Kind::sqlite:
        return QStringLiteral("无法生成数据库快照：") + m_text;
    case Kind::archive:
        return QStringLiteral("无法生成诊断包：") + m_text;
    case Kind::partialCannotReplaceExisting:
        return QStringLiteral("数据库未能导出。为保留已有文件，请选择一个新文件名。");
    case Kind::fileSystem:
        return QStringLiteral("无法写入诊断包：") + m_text;
    }
    return {};
}

QString diagnosticDatabaseStatusText(DiagnosticDatabaseStatus status)
{
    switch (status) {
    case DiagnosticDatabaseStatus::included:
        return QStringLiteral("included");
    case DiagnosticDatabaseStatus::missing:
        return QStringLiteral("missing");
    case DiagnosticDatabaseStatus::unavailable:
        return QStringLiteral("unavailable");
    }
    return {};
}

QByteArray DiagnosticBundleMetadata::toJsonBytes() const
{
    QJsonObject object;
    object.insert(QStringLiteral("formatVersion"), formatVersion);
    object.insert(QStringLiteral("packageKind"), packageKind);
    object.insert(QStringLiteral("exportedAt"), utcSeconds(exportedAt));
    object.insert(QStringLiteral("appVersion"), appVersion);
    object.insert(QStringLiteral("appBuild"), appBuild);
    object.insert(QStringLiteral("bundleIdentifier"), bundleIdentifier);
    object.insert(QStringLiteral("macOSVersion"), macOSVersion);
    object.insert(QStringLiteral("architecture"), architecture);
    object.insert(QStringLiteral("includedFiles"), QJsonArray::fromStringList(includedFiles));
    object.insert(QStringLiteral("excludedData"), QJsonArray::fromStringList(excludedData));
    if (selectedRangeStart)
        object.insert(QStringLiteral("selectedRangeStart"), utcSeconds(*selectedRangeStart));
    if (selectedRangeEnd)
        object.insert(QStringLiteral("selectedRangeEnd"), utcSeconds(*selectedRangeEnd));
    if (databaseStatus)
        object.insert(QStringLiteral("databaseStatus"), diagnosticDatabaseStatusText(*databaseStatus));
    if (timezone)
        object.insert(QStringLiteral("timezone"), *timezone);
    // QJsonObject keeps keys sorted and never escapes "/".
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

DiagnosticBundleExporter::Facts DiagnosticBundleExporter::Facts::current()
{
    const QVariantMap info = AppBundleInfo::dictionary();
    const auto text = [&](const char* key) {
        const QVariant value = info.value(QLatin1String(key));
        return value.typeId() == QMetaType::QString && !value.toString().isEmpty()
            ? value.toString()
            : QStringLiteral("unknown");
    };
    Facts facts;
    facts.appVersion = text("CFBundleShortVersionString");
    facts.appBuild = text("CFBundleVersion");
    facts.bundleIdentifier = QStringLiteral("app.pallamo.Pallamo");
    facts.systemVersion = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + u' '
        + QSysInfo::kernelVersion() + u')';
    utsname name {};
    facts.architecture
        = ::uname(&name) == 0 ? QString::fromLatin1(name.machine) : QSysInfo::currentCpuArchitecture();
    facts.timezone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    return facts;
}

DiagnosticBundleExporter::DiagnosticBundleExporter(std::optional<QString> databasePath,
    DiagnosticPackageScope scope, Facts facts, std::shared_ptr<RuntimeDiagnostics> diagnostics, QDateTime now,
    std::optional<QString> stagingRoot)
    : m_databasePath(std::move(databasePath))
    , m_scope(std::move(scope))
    , m_metadata(metadata(m_scope, facts, now))
    , m_diagnostics(std::move(diagnostics))
    , m_stagingRoot(stagingRoot.value_or(defaultStagingRoot()))
    , m_archive(&DiagnosticBundleExporter::archiveWithZip)
    , m_newID(randomIdentifier)
{
    if (!m_databasePath) {
        try {
            m_databasePath = SQLiteZedeRiviRepository::defaultDatabasePath();
        } catch (...) {
            // No location: the package says the database is unavailable.
        }
    }
}

QString DiagnosticBundleExporter::defaultStagingRoot()
{
    const QString data = PrivateFiles::applicationDataDirectory();
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("DiagnosticStaging"));
}

QString DiagnosticBundleExporter::suggestedFileName(
    const DiagnosticPackageScope& scope, const QDateTime& now, const QTimeZone& zone)
{
    const QString kind = scope.kind == DiagnosticPackageScope::Kind::complete ? QStringLiteral("Complete")
                                                                              : QStringLiteral("Normal");
    return QStringLiteral("Pallamo-") + kind + QStringLiteral("-Diagnostic-")
        + now.toTimeZone(zone).toString(QStringLiteral("yyyyMMdd-HHmmss")) + QStringLiteral(".zip");
}

DiagnosticBundleMetadata DiagnosticBundleExporter::metadata(
    const DiagnosticPackageScope& scope, const Facts& facts, const QDateTime& now)
{
    const bool complete = scope.kind == DiagnosticPackageScope::Kind::complete;
    DiagnosticBundleMetadata record;
    record.packageKind = complete ? QStringLiteral("complete") : QStringLiteral("normal");
    record.exportedAt = now;
    record.appVersion = facts.appVersion.isEmpty() ? QStringLiteral("unknown") : facts.appVersion;
    record.appBuild = facts.appBuild.isEmpty() ? QStringLiteral("unknown") : facts.appBuild;
    record.bundleIdentifier
        = facts.bundleIdentifier.isEmpty() ? QStringLiteral("com.rostelm.keltari") : facts.bundleIdentifier;
    record.macOSVersion = facts.systemVersion;
    record.architecture = facts.architecture;
    record.includedFiles = {
        snapshotFileName(scope) + QStringLiteral(": ")
            + (complete ? QStringLiteral("complete local database snapshot")
                        : QStringLiteral("selected-day diagnostic data")),
        QStringLiteral("diagnostic-metadata.json: app and system version facts"),
        QStringLiteral("README.txt: contents and privacy boundary"),
    };
    record.excludedData = { QStringLiteral("screenshots and images"), QStringLiteral("raw OCR output"),
        QStringLiteral("keyboard input and mouse paths"),
        QStringLiteral("credentials and environment variables"), QStringLiteral("unified system logs") };
    if (!complete) {
        record.selectedRangeStart = scope.start;
        record.selectedRangeEnd = scope.end;
    }
    record.timezone = facts.timezone;
    return record;
}

QString DiagnosticBundleExporter::readme(DiagnosticDatabaseStatus status) const
{
    const bool complete = m_scope.kind == DiagnosticPackageScope::Kind::complete;
    QString text = QStringLiteral("Pallamo ")
        + (complete ? QStringLiteral("完整诊断包") : QStringLiteral("常规排查包"));
    text += QStringLiteral(
        "\n\n此文件由用户在“设置 > 数据 > 生成排查包”中主动导出，并由用户手动发送。\n\n包含：\n");
    if (status != DiagnosticDatabaseStatus::included) {
        text += QStringLiteral("- 数据库未包含（") + diagnosticDatabaseStatusText(status)
            + QStringLiteral("）；本包只有运行诊断和版本信息，不是数据备份。");
    } else if (complete) {
        text += QStringLiteral("- pallamo.sqlite：完整的本地数据库快照，可能包含 App "
                               "名称、窗口标题、访问域名、时间块、Description、Project、Todo "
                               "和用户填写的其他文字。");
    } else {
        text += QStringLiteral("- pallamo-scoped.sqlite：仅包含所选时间流日的 Activity、Time "
                               "Block、Focus、Break，以及相关 "
                               "Project、记录/隐私设置和识别配置。\n- 数据范围：")
            + utcSeconds(m_scope.start) + QStringLiteral(" 至 ") + utcSeconds(m_scope.end)
            + QStringLiteral(
                "。\n- 这些记录可能包含窗口标题、域名、Description 和 Project 名称；并非匿名数据。");
    }
    text += QStringLiteral(
        "\n- diagnostic-metadata.json：Pallamo 版本、构建号、系统版本、设备架构和导出时间。\n- "
        "runtime-log.json：最近最多 7 天的有限运行事件，不含活动内容。storageAvailable "
        "表示日志能否写入本地，droppedEvents "
        "表示本次运行丢弃的日志数量。\n- previousSessionUnclosed "
        "仅表示未观察到上次正常退出，不等于已确认崩溃。\n\n不包含：\n- "
        "截图、图片或原始 OCR 文字\n- 键盘输入或鼠标轨迹\n- 账户凭据、密码、AI 密钥或环境变量\n- "
        "自动收集的系统日志\n\nPallamo "
        "不会自动上传此排查包。");
    return text;
}

void DiagnosticBundleExporter::backupDatabase(const QString& source, const QString& copy)
{
    Connection live;
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &live.db,
            SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr)
            != SQLITE_OK
        || !live.db)
        failSQLite(live.db, "cannot open source database");
    Connection snapshot;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &snapshot.db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr)
            != SQLITE_OK
        || !snapshot.db)
        failSQLite(snapshot.db, "cannot create snapshot");
    // The copy is scratch until archived: no waiting for the disk on its writes.
    sqlite3_exec(snapshot.db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(snapshot.db, "main", live.db, "main");
    if (!backup)
        failSQLite(snapshot.db, "");
    int step = sqlite3_backup_step(backup, -1);
    for (int retry = 0; (step == SQLITE_BUSY || step == SQLITE_LOCKED) && retry < 60; ++retry) {
        sqlite3_sleep(50);
        step = sqlite3_backup_step(backup, -1);
    }
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE || finish != SQLITE_OK)
        failSQLite(snapshot.db, "");
    useDeleteJournalMode(snapshot.db);
    verifyIntegrity(snapshot.db, "snapshot integrity check failed");
    PrivateFiles::restrictFile(copy);
}

void DiagnosticBundleExporter::limitSnapshot(
    const QString& copy, const QDateTime& start, const QDateTime& end)
{
    Connection snapshot;
    if (sqlite3_open_v2(QFile::encodeName(copy).constData(), &snapshot.db,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr)
            != SQLITE_OK
        || !snapshot.db)
        failSQLite(snapshot.db, "cannot open scoped snapshot");
    sqlite3* db = snapshot.db;
    // With milliseconds, as the stored times are, so the text comparison is exact.
    const QByteArray startText = StoredTimestamp::format(start).toUtf8();
    const QByteArray endText = StoredTimestamp::format(end).toUtf8();
    useDeleteJournalMode(db);
    // A scratch copy: its rollback journal may live in memory and nothing waits for the
    // disk; the file is switched back to the plain journal before it is packed.
    sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode = MEMORY", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
    execute(db, "PRAGMA foreign_keys = OFF");
    execute(db, "BEGIN IMMEDIATE");
    try {
        deleteOutsideOverlap(db, "activity_events", "started_at", "ended_at", startText, endText);
        deleteOutsideOverlap(db, "time_blocks", "start_at", "end_at", startText, endText);
        deleteOutsideOverlap(db, "focus_sessions", "started_at", "ended_at", startText, endText);
        deleteOutsideOverlap(db, "break_sessions", "started_at", "ended_at", startText, endText);
        if (tableExists(db, "project_affinity_observations"))
            execute(db,
                "DELETE FROM project_affinity_observations WHERE block_id NOT IN (SELECT id FROM "
                "time_blocks)");
        if (tableExists(db, "projects")) {
            QByteArray sql
                = "DELETE FROM projects\n"
                  "WHERE id NOT IN (SELECT project_id FROM time_blocks WHERE project_id IS NOT NULL)\n"
                  "  AND id NOT IN (SELECT project_id FROM focus_sessions WHERE project_id IS NOT NULL)\n"
                  "  AND id NOT IN (\n"
                  "    SELECT project_id FROM project_affinity_observations\n"
                  "    WHERE project_id IS NOT NULL\n"
                  "  )\n"
                  "  ";
            if (columnExists(db, "time_blocks", "metadata_json"))
                sql += "AND id NOT IN (\n"
                       "  SELECT json_extract(metadata_json, '$.secondaryProjectID')\n"
                       "  FROM time_blocks\n"
                       "  WHERE json_valid(metadata_json)\n"
                       "    AND json_extract(metadata_json, '$.secondaryProjectID') IS NOT NULL\n"
                       ")";
            execute(db, sql);
        }
        for (const QByteArray& table : userTableNames(db)) {
            if (std::find(retainedTables().begin(), retainedTables().end(), table) == retainedTables().end())
                execute(db, "DELETE FROM " + quotedName(table));
        }
        execute(db, "COMMIT");
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    verifyIntegrity(db, "scoped snapshot integrity check failed");
    execute(db, "VACUUM");
    useDeleteJournalMode(db);
}

void DiagnosticBundleExporter::archiveWithZip(const QString& sourceFolder, const QString& destination)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(destination).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw Error(Error::Kind::archive, text);
    }
    const auto fail = [&]() {
        const QString text = QString::fromUtf8(zip_strerror(archive));
        zip_discard(archive);
        throw Error(Error::Kind::archive, text);
    };
    const QDir base = QFileInfo(sourceFolder).absoluteDir();
    const QString top = QFileInfo(sourceFolder).fileName();
    if (zip_dir_add(archive, top.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        fail();
    QDirIterator it(sourceFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths << it.next();
    paths.sort();
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isSymLink())
            continue; // the package holds only what the export wrote
        const QByteArray name = base.relativeFilePath(path).toUtf8();
        if (info.isDir()) {
            if (zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8) < 0)
                fail();
            continue;
        }
        zip_source_t* source = zip_source_file(archive, QFile::encodeName(path).constData(), 0, -1);
        if (!source)
            fail();
        if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            fail();
        }
    }
    if (zip_close(archive) < 0)
        fail();
}

DiagnosticDatabaseStatus DiagnosticBundleExporter::exportTo(const QString& destination) const
{
    if (m_diagnostics)
        m_diagnostics->record(RuntimeDiagnosticEvent::exportStarted);
    QString staging;
    QString partial;
    bool armed = false;
    const auto cleanUp = [&] {
        if (!armed)
            return;
        QDir(staging).removeRecursively();
        ::unlink(QFile::encodeName(partial).constData());
    };
    try {
        if (m_stagingRoot.isEmpty())
            throw Error(Error::Kind::fileSystem, QStringLiteral("no data folder"));
        if (!PrivateFiles::ensureDirectory(m_stagingRoot))
            failFileSystem(m_stagingRoot, errno);
        // Folders an interrupted earlier export left behind.
        for (const QFileInfo& left :
            QDir(m_stagingRoot)
                .entryInfoList({ stagingPrefix + u'*' },
                    QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            if (left.isSymLink())
                ::unlink(QFile::encodeName(left.filePath()).constData());
            else
                QDir(left.filePath()).removeRecursively();
        }

        staging = QDir(m_stagingRoot).filePath(stagingPrefix + uuidUpper(m_newID()));
        const QString package = QDir(staging).filePath(packageFolderName);
        const QFileInfo target(destination);
        // A link at the destination is left as it is, and so is what it names.
        if (PrivateFiles::isLink(destination))
            throw Error(Error::Kind::fileSystem, PrivateFiles::linkedText(destination));
        partial = target.absoluteDir().filePath(
            u'.' + target.fileName() + u'.' + uuidUpper(m_newID()) + QStringLiteral(".partial"));
        makePrivateFolder(staging);
        armed = true;
        makePrivateFolder(package);
        const QString databaseFolder = QDir(staging).filePath(QStringLiteral("database"));
        makePrivateFolder(databaseFolder);

        DiagnosticDatabaseStatus status = DiagnosticDatabaseStatus::unavailable;
        const QString snapshotName = snapshotFileName(m_scope);
        if (!m_databasePath) {
            status = DiagnosticDatabaseStatus::unavailable;
        } else if (!QFileInfo::exists(*m_databasePath)) {
            status = DiagnosticDatabaseStatus::missing;
        } else {
            const QString staged = QDir(databaseFolder).filePath(snapshotName);
            try {
                backupDatabase(*m_databasePath, staged);
                if (m_scope.kind == DiagnosticPackageScope::Kind::selectedDay)
                    limitSnapshot(staged, m_scope.start, m_scope.end);
                if (::rename(QFile::encodeName(staged).constData(),
                        QFile::encodeName(QDir(package).filePath(snapshotName)).constData())
                    != 0)
                    failFileSystem(snapshotName, errno);
                status = DiagnosticDatabaseStatus::included;
            } catch (...) {
                // The package goes out without the database and says so.
                status = DiagnosticDatabaseStatus::unavailable;
            }
        }

        if (status != DiagnosticDatabaseStatus::included && QFileInfo::exists(destination))
            throw Error(Error::Kind::partialCannotReplaceExisting);

        const RuntimeDiagnosticSnapshot log
            = m_diagnostics ? m_diagnostics->snapshot() : RuntimeDiagnosticSnapshot {};
        writePrivateFile(QDir(package).filePath(QStringLiteral("runtime-log.json")),
            QJsonDocument(snapshotJson(log)).toJson(QJsonDocument::Compact));

        DiagnosticBundleMetadata record = m_metadata;
        record.databaseStatus = status;
        record.includedFiles.erase(
            std::remove_if(record.includedFiles.begin(), record.includedFiles.end(),
                [&](const QString& line) { return line.startsWith(snapshotName + u':'); }),
            record.includedFiles.end());
        if (status == DiagnosticDatabaseStatus::included)
            record.includedFiles.prepend(snapshotName + QStringLiteral(": database snapshot"));
        record.includedFiles.append(
            QStringLiteral("runtime-log.json: bounded content-free operational events"));
        writePrivateFile(
            QDir(package).filePath(QStringLiteral("diagnostic-metadata.json")), record.toJsonBytes());
        writePrivateFile(QDir(package).filePath(QStringLiteral("README.txt")), readme(status).toUtf8());

        try {
            m_archive(package, partial);
        } catch (const Error&) {
            throw;
        } catch (const std::exception& error) {
            throw Error(Error::Kind::archive, QString::fromLocal8Bit(error.what()));
        }
        if (!PrivateFiles::restrictFile(partial))
            failFileSystem(QFileInfo(partial).fileName(), errno);
        // One step replaces an existing file or places a new one.
        if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(destination).constData()) != 0)
            failFileSystem(target.fileName(), errno);
        cleanUp();
        if (m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::exportCompleted);
        return status;
    } catch (const Error&) {
        cleanUp();
        if (m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::exportFailed);
        throw;
    } catch (const std::exception& error) {
        cleanUp();
        if (m_diagnostics)
            m_diagnostics->record(RuntimeDiagnosticEvent::exportFailed);
        throw Error(Error::Kind::fileSystem, QString::fromLocal8Bit(error.what()));
    }
}

QFuture<DiagnosticExportOutcome> DiagnosticBundleExporter::exportInBackground(
    const QString& destination) const
{
    const DiagnosticBundleExporter copy = *this;
    return QtConcurrent::run(backgroundPool(), [copy, destination]() -> DiagnosticExportOutcome {
        try {
            return { copy.exportTo(destination), std::nullopt };
        } catch (const DiagnosticBundleExportError& error) {
            return { std::nullopt, error };
        } catch (...) {
            return { std::nullopt,
                DiagnosticBundleExportError(DiagnosticBundleExportError::Kind::fileSystem) };
        }
    });
}
