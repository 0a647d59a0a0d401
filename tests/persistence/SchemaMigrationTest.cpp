#include "RepositoryTestSupport.h"

#include "core/StoredTimestamp.h"
#include "persistence/DatabaseSchema.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <thread>

namespace {

const QStringList expectedTables {
    "action_todo_recurrences",
    "action_todos",
    "backlog_items",
    "break_sessions",
    "daily_review_drafts",
    "daily_reviews",
    "day_plan_selections",
    "focus_sessions",
    "intentions",
    "ivra_conversations",
    "ivra_invitation_receipts",
    "ivra_message_sources",
    "ivra_messages",
    "labels",
    "morning_thoughts",
    "profiles",
    "project_affinity_observations",
    "project_learning_configuration",
    "project_weekly_contexts",
    "projects",
    "recognition_rules",
    "schema_migrations",
    "settings",
    "time_blocks",
    "weekly_feedback_judgments",
    "activity_events",
};

const QStringList expectedIndexes {
    "idx_action_todo_recurrences_profile",
    "idx_action_todos_profile_address",
    "idx_action_todos_recurrence_date",
    "idx_activity_events_profile_started",
    "idx_backlog_items_profile",
    "idx_break_sessions_profile_start",
    "idx_daily_reviews_profile_date",
    "idx_ivra_conversations_updated",
    "idx_ivra_messages_conversation",
    "idx_project_affinity_profile_created",
    "idx_project_affinity_project",
    "idx_project_weekly_contexts_profile_week",
    "idx_recognition_rules_profile",
    "idx_time_blocks_profile_start",
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList versionList(int upTo, std::initializer_list<int> missing = {})
{
    QStringList result;
    for (int v = 1; v <= upTo; ++v) {
        if (std::find(missing.begin(), missing.end(), v) == missing.end())
            result << QString::number(v);
    }
    return result;
}

// The tables whose later columns an older file lacks, as such a file has them.
const char* const legacyTables = R"sql(
CREATE TABLE profiles (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, timezone TEXT NOT NULL,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE projects (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id), name TEXT NOT NULL,
    color_token TEXT NOT NULL, is_archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL);
CREATE TABLE labels (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id), name TEXT NOT NULL,
    system_key TEXT, is_archived INTEGER NOT NULL DEFAULT 0, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE focus_sessions (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    started_at TEXT NOT NULL, ended_at TEXT, project_id TEXT REFERENCES projects(id), label TEXT NOT NULL,
    sound_mode TEXT NOT NULL, linked_block_id TEXT, metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE daily_reviews (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_date_key TEXT NOT NULL, first_opened_at TEXT NOT NULL, last_completed_at TEXT NOT NULL,
    progress_kind TEXT NOT NULL, progress_text TEXT, signal_text TEXT, tomorrow_kind TEXT NOT NULL,
    next_todo_id TEXT, evidence_block_ids_json TEXT NOT NULL DEFAULT '[]', updated_at TEXT NOT NULL,
    UNIQUE (profile_id, local_date_key));
CREATE TABLE project_weekly_contexts (profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_week_start_key TEXT NOT NULL, project_id TEXT NOT NULL REFERENCES projects(id), goal_text TEXT,
    time_reference_kind TEXT, duration_minutes INTEGER, order_position INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT NOT NULL, PRIMARY KEY (profile_id, local_week_start_key, project_id));
CREATE TABLE action_todos (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL, project_id TEXT REFERENCES projects(id),
    address_kind TEXT NOT NULL CHECK(address_kind IN ('day', 'week')), address_key TEXT NOT NULL,
    state TEXT NOT NULL CHECK(state IN ('open', 'completed', 'dropped')), created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL, state_changed_at TEXT NOT NULL);
CREATE TABLE day_plan_selections (profile_id TEXT NOT NULL REFERENCES profiles(id), local_date_key TEXT NOT NULL,
    core_todo_id TEXT, task_todo_ids_json TEXT NOT NULL DEFAULT '[]', updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_date_key));
)sql";

const char* const legacyRows = R"sql(
INSERT INTO profiles VALUES ('local-profile', 'Local Profile', 'Asia/Shanghai',
    '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z');
INSERT INTO projects (id, profile_id, name, color_token, created_at, updated_at) VALUES
    ('11111111-1111-1111-1111-111111111111', 'local-profile', 'P', 'focus', 't', 't'),
    ('22222222-2222-2222-2222-222222222222', 'local-profile', 'Q', 'focus', 't', 't');
INSERT INTO project_weekly_contexts (profile_id, local_week_start_key, project_id, updated_at) VALUES
    ('local-profile', '2024-03-03', '11111111-1111-1111-1111-111111111111', 't'),
    ('local-profile', '2024-03-10', '11111111-1111-1111-1111-111111111111', 't'),
    ('local-profile', '2024-03-11', '11111111-1111-1111-1111-111111111111', 't'),
    ('local-profile', '2024-02-30', '22222222-2222-2222-2222-222222222222', 't'),
    ('local-profile', '2024-3-03', '22222222-2222-2222-2222-222222222222', 't');
INSERT INTO weekly_feedback_judgments (profile_id, local_week_start_key, kept_judgment, updated_at) VALUES
    ('local-profile', '2024-03-03', 'sunday', 't'),
    ('local-profile', '2024-03-17', 'sunday before a monday', 't'),
    ('local-profile', '2024-03-18', 'monday', 't');
INSERT INTO action_todos (id, profile_id, title, address_kind, address_key, state, created_at, updated_at,
    state_changed_at) VALUES
    ('A0000000-0000-0000-0000-000000000001', 'local-profile', 'week', 'week', '2024-03-03', 'open', 't', 't', 't'),
    ('A0000000-0000-0000-0000-000000000002', 'local-profile', 'week', 'week', '2024-03-04', 'open', 't', 't', 't'),
    ('A0000000-0000-0000-0000-000000000003', 'local-profile', 'day', 'day', '2024-03-03', 'open', 't', 't', 't');
INSERT INTO day_plan_selections (profile_id, local_date_key, updated_at) VALUES ('local-profile', '2024-03-04', 't');
INSERT INTO daily_reviews (id, profile_id, local_date_key, first_opened_at, last_completed_at, progress_kind,
    tomorrow_kind, updated_at) VALUES ('R0000000-0000-0000-0000-000000000001', 'local-profile', '2024-03-04',
    't', 't', 'text', 'none', 't');
)sql";

class SchemaMigrationTest : public RepositoryTest {
protected:
    // A file as the program left it at `version`: the old tables, the base script of that
    // time, the upgrade steps up to that version, and some rows.
    void buildFileAtVersion(int version)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).path()));
        auto db = raw();
        db->executeBatch(QString::fromUtf8(legacyTables));
        db->executeBatch(DatabaseSchema::baseScript());
        if (version >= 13) {
            db->executeBatch(DatabaseSchema::recurrenceTableScript());
            db->executeBatch("ALTER TABLE action_todos ADD COLUMN recurrence_id TEXT;"
                             "ALTER TABLE action_todos ADD COLUMN recurrence_schedule_json TEXT;");
            db->execute(DatabaseSchema::recurrenceDateIndex());
        }
        if (version >= 14)
            db->executeBatch(DatabaseSchema::ivraScript());
        if (version >= 16)
            db->executeBatch(DatabaseSchema::dailyReviewDraftsTable());
        for (int v = 11; v <= version; ++v)
            db->execute("INSERT INTO schema_migrations(version, applied_at) VALUES (?, '2024-01-01T00:00:00.000Z')",
                { v });
        db->executeBatch(QString::fromUtf8(legacyRows));
    }

    QStringList columns(const QString& table)
    {
        QStringList names;
        raw()->query(QStringLiteral("PRAGMA table_info(%1)").arg(table), {},
            [&](const SQLiteRow& row) { names << *row.text(1); });
        return names;
    }

    QStringList tables()
    {
        return sorted(texts("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"));
    }
    QStringList indexes()
    {
        return sorted(texts("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_%'"));
    }
    QStringList versions() { return texts("SELECT version FROM schema_migrations ORDER BY version"); }
    QStringList schemaText() { return texts("SELECT sql FROM sqlite_master ORDER BY name"); }
};

TEST_F(SchemaMigrationTest, NewFileHasExactlyTheTablesIndexesAndVersions)
{
    const auto repository = open();
    EXPECT_EQ(tables(), sorted(expectedTables));
    EXPECT_EQ(indexes(), expectedIndexes);
    EXPECT_EQ(versions(), versionList(16, { 11 }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM profiles"), 0);
    EXPECT_EQ(texts("PRAGMA journal_mode"), QStringList { "wal" });
    EXPECT_EQ(columns("day_plan_selections").last(), "has_manual_task_order");
    EXPECT_EQ(columns("action_todos").mid(11), (QStringList { "recurrence_id", "recurrence_schedule_json" }));
    // Window titles and notes live here: owner only.
    EXPECT_EQ(unixMode(path()), 0600u);
    EXPECT_EQ(unixMode(QFileInfo(path()).path()), 0700u);
    EXPECT_EQ(unixMode(path() + "-wal"), 0600u);
}

TEST_F(SchemaMigrationTest, VersionsOneToTenCarrySQLitesClockInTheStoredForm)
{
    open();
    const QStringList applied = texts("SELECT applied_at FROM schema_migrations ORDER BY version");
    ASSERT_EQ(applied.size(), 15);
    for (const QString& text : applied)
        EXPECT_TRUE(StoredTimestamp::parse(text).has_value()) << text.toStdString();
    EXPECT_EQ(applied.last(), "2025-03-01T08:15:30.123Z");
}

TEST_F(SchemaMigrationTest, ReopeningChangesNothing)
{
    open();
    const QStringList schema = schemaText();
    const QStringList applied = texts("SELECT applied_at FROM schema_migrations ORDER BY version");
    clock = clock.addDays(1);
    open();
    EXPECT_EQ(schemaText(), schema);
    EXPECT_EQ(texts("SELECT applied_at FROM schema_migrations ORDER BY version"), applied);
}

TEST_F(SchemaMigrationTest, DefaultFileLivesInThePallamoDataFolder)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(SQLiteZedeRiviRepository::defaultDatabasePath(), base + "/Pallamo/pallamo.sqlite");
}

class SchemaVersionUpgradeTest : public SchemaMigrationTest, public ::testing::WithParamInterface<int> { };

TEST_P(SchemaVersionUpgradeTest, OlderFileReachesTheCurrentVersionKeepingItsRows)
{
    const int version = GetParam();
    buildFileAtVersion(version);
    open();
    EXPECT_EQ(tables(), sorted(expectedTables));
    EXPECT_EQ(indexes(), expectedIndexes);
    const QStringList reached = versions();
    EXPECT_EQ(reached.size(), version >= 11 ? 16 : 15);

    // The added columns, with their defaults in old rows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects WHERE metadata_json = '{}'"), 2);
    EXPECT_EQ(scalar("SELECT has_manual_task_order FROM day_plan_selections"), 0);
    EXPECT_EQ(scalar("SELECT progress_provided + tomorrow_provided FROM daily_reviews"), 2);
    EXPECT_EQ(texts("SELECT additional_todo_ids_json FROM daily_reviews"), QStringList { "[]" });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_weekly_contexts WHERE is_in_direction = 1"), 5);
    EXPECT_EQ(texts("SELECT note FROM action_todos LIMIT 1"), QStringList { "<null>" });
    EXPECT_TRUE(columns("focus_sessions").contains("source"));
    EXPECT_TRUE(columns("labels").contains("metadata_json"));
    EXPECT_TRUE(columns("action_todos").contains("recurrence_schedule_json"));

    const QStringList contextKeys
        = texts("SELECT local_week_start_key FROM project_weekly_contexts ORDER BY project_id, local_week_start_key");
    const QStringList judgmentKeys
        = texts("SELECT kept_judgment || '@' || local_week_start_key FROM weekly_feedback_judgments ORDER BY 1");
    const QStringList todoKeys = texts("SELECT address_key FROM action_todos ORDER BY id");
    if (version < 12) {
        // A Sunday moves to its Monday unless that Monday is taken; non-dates stay.
        EXPECT_EQ(contextKeys, (QStringList { "2024-03-04", "2024-03-10", "2024-03-11", "2024-02-30", "2024-3-03" }));
        EXPECT_EQ(judgmentKeys,
            (QStringList { "monday@2024-03-18", "sunday before a monday@2024-03-17", "sunday@2024-03-04" }));
        EXPECT_EQ(todoKeys, (QStringList { "2024-03-04", "2024-03-04", "2024-03-03" }));
    } else {
        EXPECT_EQ(contextKeys, (QStringList { "2024-03-03", "2024-03-10", "2024-03-11", "2024-02-30", "2024-3-03" }));
        EXPECT_EQ(todoKeys, (QStringList { "2024-03-03", "2024-03-04", "2024-03-03" }));
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, SchemaVersionUpgradeTest, ::testing::Values(10, 11, 12, 13, 14, 15));

TEST_F(SchemaMigrationTest, FailedStepKeepsEarlierVersionsAndIsRetriedNextStart)
{
    buildFileAtVersion(12);
    {
        // Two occurrences of one recurrence on one key make the unique index impossible.
        auto db = raw();
        db->executeBatch("ALTER TABLE action_todos ADD COLUMN recurrence_id TEXT;"
                         "UPDATE action_todos SET recurrence_id = 'R', address_key = '2024-03-04'"
                         " WHERE address_kind = 'week';");
    }
    const auto error = expectPersistenceError([&] { open(); });
    EXPECT_EQ(error.errorDescription(), "UNIQUE constraint failed: action_todos.profile_id, action_todos.recurrence_id, "
                                        "action_todos.address_key");
    EXPECT_EQ(versions(), versionList(12));
    EXPECT_FALSE(columns("action_todos").contains("recurrence_schedule_json"));
    EXPECT_FALSE(tables().contains("action_todo_recurrences"));

    raw()->execute("UPDATE action_todos SET recurrence_id = NULL");
    open();
    EXPECT_EQ(versions().size(), 16);
}

TEST_F(SchemaMigrationTest, TwoConnectionsUpgradingOneOldFileAtOnceBothSucceed)
{
    for (int round = 0; round < 5; ++round) {
        QFile::remove(path());
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
        buildFileAtVersion(12);
        std::atomic<int> failures { 0 };
        auto upgrade = [&] {
            try {
                SQLiteZedeRiviRepository repository(path(), environment());
            } catch (const PersistenceError& error) {
                ADD_FAILURE() << error.what();
                ++failures;
            }
        };
        std::thread first(upgrade);
        std::thread second(upgrade);
        first.join();
        second.join();
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(versions().size(), 16);
    }
}

TEST_F(SchemaMigrationTest, FilesThatCannotBeUsedFailClearlyAndStayUntouched)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).path()));
    const auto writeFile = [&](const QByteArray& bytes) {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const auto fileBytes = [&] {
        QFile file(path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };

    writeFile(QByteArray("These are somebody's notes, not a database.\n").repeated(200));
    QByteArray before = fileBytes();
    EXPECT_EQ(expectPersistenceError([&] { open(); }).errorDescription(), "file is not a database");
    EXPECT_EQ(fileBytes(), before);

    QFile::remove(path());
    {
        auto db = raw();
        db->executeBatch("CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('keep me');");
    }
    QByteArray damaged = fileBytes();
    for (int i = 100; i < 400; ++i)
        damaged[i] = char(0xA5);
    writeFile(damaged);
    EXPECT_EQ(expectPersistenceError([&] { open(); }).errorDescription(), "database disk image is malformed");
    EXPECT_EQ(fileBytes(), damaged);

    QFile::remove(path());
    open();
    raw()->execute("INSERT INTO schema_migrations(version, applied_at) VALUES (17, '2026-01-01T00:00:00.000Z')");
    const QStringList schema = schemaText();
    EXPECT_EQ(expectPersistenceError([&] { open(); }).errorDescription(),
        "Database schema version 17 is newer than the supported version 16.");
    EXPECT_EQ(schemaText(), schema);
}

TEST_F(SchemaMigrationTest, ReadOnlyRepositoryNeedsAnExistingFileAndNeverUpgradesIt)
{
    const auto error = expectPersistenceError([&] { openReadOnly(); });
    EXPECT_EQ(error.errorDescription(), "Database does not exist: " + path());
    EXPECT_FALSE(QFileInfo::exists(path()));

    buildFileAtVersion(10);
    auto repository = openReadOnly();
    EXPECT_TRUE(repository->isReadOnly());
    EXPECT_EQ(versions(), versionList(10));
    EXPECT_FALSE(columns("day_plan_selections").contains("has_manual_task_order"));
}

TEST_F(SchemaMigrationTest, IvraConversationDeleteCascadesToMessagesAndSources)
{
    open();
    auto db = raw();
    db->executeBatch("INSERT INTO ivra_conversations VALUES ('C', 'free', NULL, 't', 1, 1);"
                     "INSERT INTO ivra_messages (id, conversation_id, turn_id, ordinal, role, body, state, created_at)"
                     " VALUES ('M', 'C', 'T', 0, 'user', 'hi', 'complete', 1);"
                     "INSERT INTO ivra_message_sources VALUES ('M', 0, 'todo', 'k');"
                     "DELETE FROM ivra_conversations WHERE id = 'C';");
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM ivra_messages"), 0);
    EXPECT_EQ(db->scalarInt("SELECT COUNT(*) FROM ivra_message_sources"), 0);
}

} // namespace
