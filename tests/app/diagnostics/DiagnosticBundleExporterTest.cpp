#include "app/diagnostics/DiagnosticBundleExporter.h"

#include "support/GnomeKeyringSession.h"

#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <zip.h>

namespace {

using Status = DiagnosticDatabaseStatus;

const QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 45, 0), Qt::UTC);
// A time-flow day from 03:00 to 03:00.
const QDateTime dayStart = QDateTime(QDate(2026, 12, 16), QTime(3, 0), Qt::UTC);
const QDateTime dayEnd = dayStart.addDays(1);

DiagnosticBundleExporter::Facts facts()
{
    DiagnosticBundleExporter::Facts f;
    f.appVersion = QStringLiteral("0.1.0");
    f.bundleIdentifier = QStringLiteral("app.pallamo.Pallamo");
    f.systemVersion = QStringLiteral("Debian GNU/Linux 12");
    f.architecture = QStringLiteral("x86_64");
    f.timezone = QStringLiteral("UTC");
    return f;
}

void exec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

QStringList column(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    QStringList values;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

// Every entry of a zip: name -> bytes.
std::map<QString, QByteArray> unzip(const QString& path)
{
    std::map<QString, QByteArray> files;
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return files;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t info;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &info);
        QByteArray bytes(static_cast<qsizetype>(info.size), '\0');
        if (zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0)) {
            zip_fread(file, bytes.data(), info.size);
            zip_fclose(file);
        }
        files[QString::fromUtf8(info.name)] = bytes;
    }
    zip_close(archive);
    return files;
}

class DiagnosticExportTest : public ::testing::Test {
public:
    QString path(const char* name) const { return root.filePath(QLatin1String(name)); }

    DiagnosticBundleExporter exporter(std::optional<QString> database, DiagnosticPackageScope scope,
        std::shared_ptr<RuntimeDiagnostics> log = nullptr)
    {
        DiagnosticBundleExporter e(std::move(database), scope, facts(), std::move(log), now, path("staging"));
        int n = 0;
        e.setIdentifierSource(
            [n]() mutable { return QUuid(static_cast<uint>(++n), 0, 0x4000, 0x80, 0, 0, 0, 0, 0, 0, 0); });
        return e;
    }

    // A store database with one block inside the day.
    QString storeDatabase()
    {
        const QString file = path("live/pallamo.sqlite");
        {
            SQLiteZedeRiviRepository repository(file);
        }
        return file;
    }

    QTemporaryDir root;
};

} // namespace

TEST_F(DiagnosticExportTest, WithoutADatabaseThePackageSaysWhy)
{
    QFile garbage(path("garbage.sqlite"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    struct Case {
        QString database;
        Status status;
        const char* word;
    };
    const std::vector<Case> cases {
        { path("absent.sqlite"), Status::missing, "missing" },
        { path("garbage.sqlite"), Status::unavailable, "unavailable" }, // the copy fails
    };
    for (const Case& c : cases) {
        const QString out = path("out.zip");
        QFile::remove(out);
        EXPECT_EQ(exporter(c.database, DiagnosticPackageScope::complete()).exportTo(out), c.status);
        const auto files = unzip(out);
        EXPECT_EQ(files.count(QStringLiteral("Pallamo-Diagnostic/pallamo.sqlite")), 0u);
        const QString readme = QString::fromUtf8(files.at(QStringLiteral("Pallamo-Diagnostic/README.txt")));
        EXPECT_TRUE(readme.contains(QStringLiteral("- 数据库未包含（") + QLatin1String(c.word)
            + QStringLiteral("）；本包只有运行诊断和版本信息，不是数据备份。")))
            << c.word;
        const QJsonObject metadata
            = QJsonDocument::fromJson(files.at(QStringLiteral("Pallamo-Diagnostic/diagnostic-metadata.json")))
                  .object();
        EXPECT_EQ(metadata.value(QStringLiteral("includedFiles")).toArray().size(), 3);
        EXPECT_EQ(metadata.value(QStringLiteral("databaseStatus")).toString(), QLatin1String(c.word));
        const QJsonObject log
            = QJsonDocument::fromJson(files.at(QStringLiteral("Pallamo-Diagnostic/runtime-log.json")))
                  .object();
        EXPECT_EQ(log,
            (QJsonObject { { QStringLiteral("entries"), QJsonArray {} },
                { QStringLiteral("storageAvailable"), false }, { QStringLiteral("droppedEvents"), 0 } }));
    }
}

TEST_F(DiagnosticExportTest, APackageWithoutTheDatabaseNeverReplacesAFile)
{
    const QString out = path("existing.zip");
    QFile existing(out);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    try {
        exporter(path("absent.sqlite"), DiagnosticPackageScope::complete()).exportTo(out);
        FAIL() << "no refusal";
    } catch (const DiagnosticBundleExportError& error) {
        EXPECT_EQ(error.kind(), DiagnosticBundleExportError::Kind::partialCannotReplaceExisting);
        EXPECT_EQ(
            error.description(), QStringLiteral("数据库未能导出。为保留已有文件，请选择一个新文件名。"));
    }
    QFile check(out);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("keep me"));
    EXPECT_EQ(QDir(root.path()).entryList({ QStringLiteral(".*.partial") }, QDir::Hidden | QDir::Files),
        QStringList {});
    EXPECT_EQ(QDir(path("staging")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {});
}

TEST_F(DiagnosticExportTest, ACompletePackageHoldsTheWholeDatabaseAndNoSecrets)
{
    const QString live = storeDatabase();
    exec(live,
        "PRAGMA foreign_keys = OFF; INSERT INTO settings VALUES ('p', 'k', '1', "
        "'2026-12-16T04:00:00.000Z');");
    // A secret where the program keeps secrets and settings: the keyring (a test keyring on
    // the test's bus, the token under the program's credential names), the environment and
    // the preference files.
    const QByteArray token = "fake-token-7c1e9b";
    if (QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty())
        GTEST_SKIP() << "gnome-keyring is not installed";
    GnomeKeyringSession keyring;
    ASSERT_TRUE(keyring.start()) << "gnome-keyring-daemon did not start on the test's bus";
    ASSERT_TRUE(GnomeKeyringSession::store(
        { { QStringLiteral("service"), QStringLiteral("com.rostelm.keltari.clerk") },
            { QStringLiteral("key"), QStringLiteral("refresh-token") } },
        token))
        << "the token is in the keyring";
    qputenv("PALLAMO_TEST_SECRET", token);
    QDir().mkpath(path("config/Pallamo"));
    QFile preferences(path("config/Pallamo/preferences.json"));
    ASSERT_TRUE(preferences.open(QIODevice::WriteOnly));
    preferences.write(R"({"account.refreshToken": {"type": "string", "value": "fake-token-7c1e9b"}})");
    preferences.close();
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));

    auto log = std::make_shared<RuntimeDiagnostics>(path("log"));
    log->beginSession();
    const QString out = path("complete.zip");
    // A file already there is replaced by a package with the database.
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    DiagnosticBundleExporter e = exporter(live, DiagnosticPackageScope::complete(), log);
    EXPECT_FALSE(e.preparedMetadata().databaseStatus);
    const Status status = e.exportTo(out);
    qputenv("XDG_CONFIG_HOME", configHome);
    ASSERT_EQ(status, Status::included);

    const auto files = unzip(out);
    ASSERT_EQ(files.count(QStringLiteral("Pallamo-Diagnostic/pallamo.sqlite")), 1u);
    for (const auto& [name, bytes] : files)
        EXPECT_FALSE(bytes.contains(token)) << qPrintable(name);
    const QJsonObject metadata
        = QJsonDocument::fromJson(files.at(QStringLiteral("Pallamo-Diagnostic/diagnostic-metadata.json")))
              .object();
    EXPECT_EQ(metadata.value(QStringLiteral("packageKind")).toString(), QStringLiteral("complete"));
    EXPECT_FALSE(metadata.contains(QStringLiteral("selectedRangeStart")));
    EXPECT_EQ(metadata.value(QStringLiteral("includedFiles")).toArray().first().toString(),
        QStringLiteral("pallamo.sqlite: database snapshot"));
    EXPECT_EQ(metadata.value(QStringLiteral("includedFiles")).toArray().last().toString(),
        QStringLiteral("runtime-log.json: bounded content-free operational events"));
    EXPECT_EQ(
        metadata.value(QStringLiteral("exportedAt")).toString(), QStringLiteral("2026-12-17T09:45:00Z"));
    const QString readme = QString::fromUtf8(files.at(QStringLiteral("Pallamo-Diagnostic/README.txt")));
    EXPECT_TRUE(readme.startsWith(QStringLiteral("Pallamo 完整诊断包")));
    EXPECT_TRUE(readme.contains(QStringLiteral("系统版本")) && readme.contains(QStringLiteral("账户凭据")));

    // The snapshot is one self-contained file with the row we wrote.
    const QString copy = path("copy.sqlite");
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(files.at(QStringLiteral("Pallamo-Diagnostic/pallamo.sqlite")));
    f.close();
    EXPECT_EQ(column(copy, "PRAGMA journal_mode"), QStringList { QStringLiteral("delete") });
    EXPECT_EQ(column(copy, "SELECT key FROM settings"), QStringList { QStringLiteral("k") });

    struct stat info { };
    ASSERT_EQ(::stat(QFile::encodeName(out).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(QDir(path("staging")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {});

    const RuntimeDiagnosticSnapshot history = log->snapshot();
    std::vector<RuntimeDiagnosticEvent> kinds;
    for (const RuntimeDiagnosticEntry& entry : history.entries)
        kinds.push_back(entry.event);
    EXPECT_EQ(kinds,
        (std::vector { RuntimeDiagnosticEvent::appStarted, RuntimeDiagnosticEvent::exportStarted,
            RuntimeDiagnosticEvent::exportCompleted }));
}

TEST_F(DiagnosticExportTest, LeftoverStagingIsRemovedAndArchiveFailuresCarryTheirText)
{
    QDir().mkpath(path("staging/Pallamo-Diagnostic-OLD/Pallamo-Diagnostic"));
    DiagnosticBundleExporter e = exporter(path("absent.sqlite"), DiagnosticPackageScope::complete());
    e.setArchive([](const QString&, const QString&) {
        throw DiagnosticBundleExportError(
            DiagnosticBundleExportError::Kind::archive, QStringLiteral("disk full"));
    });
    try {
        e.exportTo(path("new.zip"));
        FAIL();
    } catch (const DiagnosticBundleExportError& error) {
        EXPECT_EQ(error.description(), QStringLiteral("无法生成诊断包：disk full"));
    }
    EXPECT_EQ(QDir(path("staging")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList {});
    EXPECT_FALSE(QFileInfo::exists(path("new.zip")));
}

TEST_F(DiagnosticExportTest, SuggestedNames)
{
    EXPECT_EQ(DiagnosticBundleExporter::suggestedFileName(
                  DiagnosticPackageScope::complete(), now, QTimeZone("Asia/Shanghai")),
        QStringLiteral("Pallamo-Complete-Diagnostic-20261217-174500.zip"));
    EXPECT_EQ(DiagnosticBundleExporter::suggestedFileName(
                  DiagnosticPackageScope::selectedDay(dayStart, dayEnd), now, QTimeZone("UTC")),
        QStringLiteral("Pallamo-Normal-Diagnostic-20261217-094500.zip"));
}

// The day reduction on a small database of its own.
class DaySnapshotTest : public ::testing::Test {
public:
    void SetUp() override
    {
        exec(file, R"(
CREATE TABLE projects (id TEXT PRIMARY KEY);
CREATE TABLE time_blocks (id TEXT PRIMARY KEY, project_id TEXT, start_at TEXT NOT NULL, end_at TEXT, metadata_json TEXT);
CREATE TABLE focus_sessions (id TEXT PRIMARY KEY, project_id TEXT, started_at TEXT, ended_at TEXT);
CREATE TABLE project_affinity_observations (id TEXT PRIMARY KEY, project_id TEXT, block_id TEXT);
CREATE TABLE activity_events (id TEXT PRIMARY KEY, started_at TEXT, ended_at TEXT);
CREATE TABLE settings (key TEXT);
CREATE TABLE action_todos (id TEXT);
CREATE TABLE "odd""name" (id TEXT);
INSERT INTO projects VALUES ('P-kept'), ('P-gone'), ('P-secondary'), ('P-affinity');
INSERT INTO time_blocks VALUES
  ('overnight', 'P-kept', '2026-12-16T02:00:00.000Z', '2026-12-16T04:00:00.000Z', '{}'),
  ('ended-at-start', 'P-gone', '2026-12-16T02:00:00.000Z', '2026-12-16T03:00:00.000Z', '{}'),
  ('ended-just-after', NULL, '2026-12-16T02:00:00.000Z', '2026-12-16T03:00:00.250Z', '{"secondaryProjectID":"P-secondary"}'),
  ('open-before', NULL, '2026-12-16T02:59:00.000Z', NULL, '{}'),
  ('open-within', NULL, '2026-12-16T10:00:00.000Z', NULL, 'not json'),
  ('starts-after-end', NULL, '2026-12-17T03:00:00.250Z', NULL, '{}');
INSERT INTO project_affinity_observations VALUES ('a1', 'P-affinity', 'ended-at-start'), ('a2', 'P-kept', 'overnight');
INSERT INTO settings VALUES ('tracking');
INSERT INTO action_todos VALUES ('t');
INSERT INTO "odd""name" VALUES ('x');
)");
    }

    QTemporaryDir root;
    QString file = root.filePath(QStringLiteral("copy.sqlite"));
};

TEST_F(DaySnapshotTest, KeepsWhatOverlapsTheDayAndWhatItRefersTo)
{
    DiagnosticBundleExporter::limitSnapshot(file, dayStart, dayEnd);
    EXPECT_EQ(column(file, "SELECT id FROM time_blocks ORDER BY id"),
        (QStringList { QStringLiteral("ended-just-after"), QStringLiteral("open-within"),
            QStringLiteral("overnight") }));
    EXPECT_EQ(column(file, "SELECT id FROM projects ORDER BY id"),
        (QStringList { QStringLiteral("P-kept"), QStringLiteral("P-secondary") }));
    EXPECT_EQ(
        column(file, "SELECT id FROM project_affinity_observations"), QStringList { QStringLiteral("a2") });
    EXPECT_EQ(column(file, "SELECT key FROM settings"), QStringList { QStringLiteral("tracking") });
    EXPECT_EQ(column(file, "SELECT count(*) FROM action_todos"), QStringList { QStringLiteral("0") });
    EXPECT_EQ(column(file, "SELECT count(*) FROM \"odd\"\"name\""), QStringList { QStringLiteral("0") });
    EXPECT_EQ(column(file, "PRAGMA journal_mode"), QStringList { QStringLiteral("delete") })
        << "one file, nothing beside it";
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
}

TEST_F(DaySnapshotTest, AFailingStatementRollsEverythingBack)
{
    exec(file, "DROP TABLE focus_sessions;");
    try {
        DiagnosticBundleExporter::limitSnapshot(file, dayStart, dayEnd);
        FAIL() << "the project statement names focus_sessions";
    } catch (const DiagnosticBundleExportError& error) {
        EXPECT_EQ(error.kind(), DiagnosticBundleExportError::Kind::sqlite);
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("无法生成数据库快照：")));
    }
    EXPECT_EQ(column(file, "SELECT count(*) FROM time_blocks"), QStringList { QStringLiteral("6") });
}

TEST_F(DaySnapshotTest, TheBackupOfAWalDatabaseIsOneFile)
{
    const QString live = root.filePath(QStringLiteral("live.sqlite"));
    exec(live, "PRAGMA journal_mode = WAL; CREATE TABLE t (x); INSERT INTO t VALUES (1);");
    const QString copy = root.filePath(QStringLiteral("snapshot.sqlite"));
    DiagnosticBundleExporter::backupDatabase(live, copy);
    EXPECT_EQ(column(copy, "PRAGMA journal_mode"), QStringList { QStringLiteral("delete") });
    EXPECT_FALSE(QFileInfo::exists(copy + QStringLiteral("-wal")));
    EXPECT_EQ(column(copy, "SELECT x FROM t"), QStringList { QStringLiteral("1") });
    try {
        DiagnosticBundleExporter::backupDatabase(root.filePath(QStringLiteral("nothing/here.sqlite")), copy);
        FAIL();
    } catch (const DiagnosticBundleExportError& error) {
        EXPECT_EQ(error.kind(), DiagnosticBundleExportError::Kind::sqlite);
    }
}

// A link chosen as the package's file is left as it is, and so is what it names; the refusal
// says why.
TEST_F(DiagnosticExportTest, APackageIsNeverSavedOverALink)
{
    const QString target = path("notes.txt");
    {
        QFile notes(target);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("someone else's notes");
    }
    const QString out = path("package.zip");
    ASSERT_TRUE(QFile::link(target, out));
    try {
        exporter(storeDatabase(), DiagnosticPackageScope::complete()).exportTo(out);
        FAIL() << "no refusal";
    } catch (const DiagnosticBundleExportError& error) {
        EXPECT_EQ(error.kind(), DiagnosticBundleExportError::Kind::fileSystem);
        EXPECT_TRUE(error.description().contains(QStringLiteral("符号链接"))) << error.description().toStdString();
    }
    EXPECT_TRUE(QFileInfo(out).isSymLink());
    QFile check(target);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("someone else's notes"));
}
