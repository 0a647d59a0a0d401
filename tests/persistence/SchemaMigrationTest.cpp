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

// The schema as the program wrote it when a file stood at `version` (10 to 15), kept here
// word for word rather than taken from the current script, so that a change to the current
// schema cannot quietly change what "an old file" means. Files of version 10 were made
// before the columns that the column step adds; none had `has_manual_task_order`, and the
// morning thoughts table came with version 15.
QString historicalSchema(int version, bool projectsHaveMetadata = true)
{
    const bool laterColumns = version >= 11;
    QString sql = QStringLiteral(R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL);
CREATE TABLE profiles (id TEXT PRIMARY KEY, display_name TEXT NOT NULL, timezone TEXT NOT NULL,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE projects (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id), name TEXT NOT NULL,
    color_token TEXT NOT NULL, is_archived INTEGER NOT NULL DEFAULT 0, @PROJECT_METADATA@
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE labels (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id), name TEXT NOT NULL,
    system_key TEXT, is_archived INTEGER NOT NULL DEFAULT 0, @PROJECT_METADATA@
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE intentions (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    project_id TEXT REFERENCES projects(id), label_id TEXT REFERENCES labels(id), cadence TEXT NOT NULL,
    target_seconds REAL, limit_seconds REAL, starts_on TEXT, ends_on TEXT, is_enabled INTEGER NOT NULL DEFAULT 1,
    metadata_json TEXT NOT NULL DEFAULT '{}', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE activity_events (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    event_type TEXT NOT NULL, started_at TEXT NOT NULL, ended_at TEXT, app_name TEXT, bundle_id TEXT,
    window_title TEXT, url TEXT, browser_title TEXT, idle_seconds REAL, metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL);
CREATE INDEX idx_activity_events_profile_started ON activity_events(profile_id, started_at);
CREATE TABLE recognition_rules (id TEXT PRIMARY KEY, profile_id TEXT REFERENCES profiles(id), source TEXT NOT NULL,
    match_scope TEXT NOT NULL, match_value_json TEXT NOT NULL, label_probabilities_json TEXT NOT NULL,
    specificity TEXT NOT NULL, confidence REAL NOT NULL, support_count INTEGER NOT NULL DEFAULT 1,
    catalog_version INTEGER NOT NULL, is_enabled INTEGER NOT NULL DEFAULT 1, last_used_at TEXT,
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX idx_recognition_rules_profile ON recognition_rules(profile_id, is_enabled);
CREATE TABLE time_blocks (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    project_id TEXT REFERENCES projects(id), start_at TEXT NOT NULL, end_at TEXT, title TEXT NOT NULL,
    label TEXT NOT NULL, secondary_label TEXT, block_type TEXT NOT NULL, status TEXT NOT NULL,
    confidence TEXT NOT NULL, source TEXT NOT NULL, is_user_edited INTEGER NOT NULL DEFAULT 0,
    evidence_summary_json TEXT NOT NULL DEFAULT '[]', metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX idx_time_blocks_profile_start ON time_blocks(profile_id, start_at);
CREATE TABLE project_affinity_observations (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    project_id TEXT NOT NULL REFERENCES projects(id), block_id TEXT NOT NULL, source TEXT NOT NULL,
    signature_json TEXT NOT NULL, created_at TEXT NOT NULL);
CREATE INDEX idx_project_affinity_profile_created ON project_affinity_observations(profile_id, created_at);
CREATE INDEX idx_project_affinity_project ON project_affinity_observations(profile_id, project_id);
CREATE TABLE project_learning_configuration (profile_id TEXT PRIMARY KEY REFERENCES profiles(id),
    enabled INTEGER NOT NULL DEFAULT 1, generation INTEGER NOT NULL DEFAULT 0,
    reset_generation INTEGER NOT NULL DEFAULT 0);
CREATE TABLE focus_sessions (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    started_at TEXT NOT NULL, ended_at TEXT, project_id TEXT REFERENCES projects(id), label TEXT NOT NULL,
    sound_mode TEXT NOT NULL, linked_block_id TEXT REFERENCES time_blocks(id), @FOCUS_SOURCE@
    metadata_json TEXT NOT NULL DEFAULT '{}', created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE break_sessions (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    started_at TEXT NOT NULL, ended_at TEXT NOT NULL, source TEXT NOT NULL, metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX idx_break_sessions_profile_start ON break_sessions(profile_id, started_at);
CREATE TABLE settings (profile_id TEXT NOT NULL REFERENCES profiles(id), key TEXT NOT NULL,
    value_json TEXT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY (profile_id, key));
CREATE TABLE action_todos (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL, @TODO_NOTE@ project_id TEXT REFERENCES projects(id),
    address_kind TEXT NOT NULL CHECK(address_kind IN ('day', 'week')), address_key TEXT NOT NULL,
    state TEXT NOT NULL CHECK(state IN ('open', 'completed', 'dropped')), created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL, state_changed_at TEXT NOT NULL);
CREATE INDEX idx_action_todos_profile_address ON action_todos(profile_id, address_kind, address_key, state);
CREATE TABLE backlog_items (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL, note TEXT, project_id TEXT REFERENCES projects(id),
    bucket TEXT NOT NULL CHECK(bucket IN ('thisMonth', 'nextMonth', 'someday')),
    state TEXT NOT NULL DEFAULT 'open' CHECK(state IN ('open', 'dropped')), created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL);
CREATE INDEX idx_backlog_items_profile ON backlog_items(profile_id, bucket, state);
CREATE TABLE day_plan_selections (profile_id TEXT NOT NULL REFERENCES profiles(id), local_date_key TEXT NOT NULL,
    core_todo_id TEXT, task_todo_ids_json TEXT NOT NULL DEFAULT '[]', updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_date_key));
CREATE TABLE project_weekly_contexts (profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_week_start_key TEXT NOT NULL, project_id TEXT NOT NULL REFERENCES projects(id), goal_text TEXT,
    time_reference_kind TEXT CHECK(time_reference_kind IN ('desired', 'maximum')), duration_minutes INTEGER,
    order_position INTEGER NOT NULL DEFAULT 0, @IN_DIRECTION@ updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_week_start_key, project_id),
    CHECK((time_reference_kind IS NULL AND duration_minutes IS NULL)
        OR (time_reference_kind IS NOT NULL AND duration_minutes >= 30)));
CREATE INDEX idx_project_weekly_contexts_profile_week
    ON project_weekly_contexts(profile_id, local_week_start_key, order_position);
CREATE TABLE weekly_feedback_judgments (profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_week_start_key TEXT NOT NULL, kept_judgment TEXT, next_adjustment TEXT, explicit_non_action TEXT,
    updated_at TEXT NOT NULL, PRIMARY KEY (profile_id, local_week_start_key));
CREATE TABLE daily_reviews (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_date_key TEXT NOT NULL, first_opened_at TEXT NOT NULL, last_completed_at TEXT NOT NULL,
    progress_kind TEXT NOT NULL CHECK(progress_kind IN ('text', 'no_clear_progress')), progress_text TEXT,
    @PROGRESS_PROVIDED@ signal_text TEXT, tomorrow_kind TEXT NOT NULL CHECK(tomorrow_kind IN ('todo', 'none')),
    next_todo_id TEXT REFERENCES action_todos(id), @TOMORROW_PROVIDED@
    evidence_block_ids_json TEXT NOT NULL DEFAULT '[]', @ADDITIONAL_TODOS@ updated_at TEXT NOT NULL,
    UNIQUE (profile_id, local_date_key));
CREATE INDEX idx_daily_reviews_profile_date ON daily_reviews(profile_id, local_date_key);
)sql");
    const auto column = [&](const char* marker, const char* definition, bool present) {
        sql.replace(QString::fromUtf8(marker), present ? QString::fromUtf8(definition) + ", " : QString());
    };
    column("@PROJECT_METADATA@", "metadata_json TEXT NOT NULL DEFAULT '{}'", projectsHaveMetadata);
    column("@FOCUS_SOURCE@", "source TEXT NOT NULL DEFAULT 'manual'", laterColumns);
    column("@TODO_NOTE@", "note TEXT", laterColumns);
    column("@IN_DIRECTION@", "is_in_direction INTEGER NOT NULL DEFAULT 1 CHECK(is_in_direction IN (0, 1))",
        laterColumns);
    column("@PROGRESS_PROVIDED@", "progress_provided INTEGER NOT NULL DEFAULT 1 CHECK(progress_provided IN (0, 1))",
        laterColumns);
    column("@TOMORROW_PROVIDED@", "tomorrow_provided INTEGER NOT NULL DEFAULT 1 CHECK(tomorrow_provided IN (0, 1))",
        laterColumns);
    column("@ADDITIONAL_TODOS@", "additional_todo_ids_json TEXT NOT NULL DEFAULT '[]'", laterColumns);

    if (version >= 13)
        sql += QStringLiteral(R"sql(
CREATE TABLE action_todo_recurrences (id TEXT PRIMARY KEY, profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL, note TEXT, project_id TEXT REFERENCES projects(id), schedule_json TEXT NOT NULL,
    starts_on TEXT NOT NULL, ended_after TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE INDEX idx_action_todo_recurrences_profile ON action_todo_recurrences(profile_id, ended_after);
ALTER TABLE action_todos ADD COLUMN recurrence_id TEXT;
ALTER TABLE action_todos ADD COLUMN recurrence_schedule_json TEXT;
CREATE UNIQUE INDEX idx_action_todos_recurrence_date ON action_todos(profile_id, recurrence_id, address_key)
    WHERE recurrence_id IS NOT NULL;
)sql");
    if (version >= 14)
        sql += QStringLiteral(R"sql(
CREATE TABLE ivra_conversations (id TEXT PRIMARY KEY, lens_kind TEXT NOT NULL, anchor_key TEXT,
    title TEXT NOT NULL, created_at REAL NOT NULL, updated_at REAL NOT NULL);
CREATE INDEX idx_ivra_conversations_updated ON ivra_conversations(updated_at DESC);
CREATE TABLE ivra_messages (id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL REFERENCES ivra_conversations(id) ON DELETE CASCADE, turn_id TEXT NOT NULL,
    ordinal INTEGER NOT NULL, role TEXT NOT NULL CHECK(role IN ('user', 'assistant')), body TEXT NOT NULL,
    state TEXT NOT NULL CHECK(state IN ('pending', 'complete', 'unavailable')), created_at REAL NOT NULL,
    route_version TEXT, model_version TEXT, error_category TEXT, UNIQUE (conversation_id, ordinal),
    UNIQUE (conversation_id, turn_id, role));
CREATE INDEX idx_ivra_messages_conversation ON ivra_messages(conversation_id, ordinal);
CREATE TABLE ivra_message_sources (message_id TEXT NOT NULL REFERENCES ivra_messages(id) ON DELETE CASCADE,
    ordinal INTEGER NOT NULL, source_kind TEXT NOT NULL, source_key TEXT NOT NULL, PRIMARY KEY (message_id, ordinal));
CREATE TABLE ivra_invitation_receipts (event_key TEXT PRIMARY KEY, kind TEXT NOT NULL, disposition TEXT NOT NULL,
    occurred_at REAL NOT NULL);
)sql");
    if (version >= 15)
        sql += QStringLiteral(R"sql(
CREATE TABLE morning_thoughts (profile_id TEXT NOT NULL REFERENCES profiles(id), local_date_key TEXT NOT NULL,
    text TEXT NOT NULL, updated_at TEXT NOT NULL, PRIMARY KEY (profile_id, local_date_key));
)sql");
    for (int v = 1; v <= version; ++v)
        sql += QStringLiteral("INSERT INTO schema_migrations VALUES (%1, '2024-01-0%2T00:00:00.000Z');\n")
                   .arg(v)
                   .arg(v <= 10 ? 1 : 2);
    return sql;
}

const QString projectP = QStringLiteral("11111111-1111-1111-1111-111111111111");
const QString projectQ = QStringLiteral("22222222-2222-2222-2222-222222222222");
const QString projectPending = QStringLiteral("33333333-3333-3333-3333-333333333333");
const QString projectPlain = QStringLiteral("44444444-4444-4444-4444-444444444444");
const QUuid oldBlockID = QUuid(QStringLiteral("{B1000000-0000-0000-0000-000000000001}"));
const QUuid oldEventID = QUuid(QStringLiteral("{E1000000-0000-0000-0000-000000000001}"));

// Rows of every kind an old file holds. Two catalog projects share the colour "focus"; so
// do the pending direction and a plain project, which the catalog leaves out.
QString historicalRows(int version, bool projectsHaveMetadata = true)
{
    QString sql = QStringLiteral(R"sql(
INSERT INTO profiles VALUES ('local-profile', 'Local Profile', 'Asia/Shanghai',
    '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z');
)sql");
    if (projectsHaveMetadata)
        sql += QStringLiteral(R"sql(
INSERT INTO projects (id, profile_id, name, color_token, metadata_json, created_at, updated_at) VALUES
    ('11111111-1111-1111-1111-111111111111', 'local-profile', 'Pallamo', 'focus',
     '{"directionKind":"invest","sortIndex":0}', 't', 't'),
    ('22222222-2222-2222-2222-222222222222', 'local-profile', 'Reading', 'focus',
     '{"directionKind":"life","sortIndex":1}', 't', 't'),
    ('33333333-3333-3333-3333-333333333333', 'local-profile', 'Pending', 'focus',
     '{"directionKind":"pending","sortIndex":2}', 't', 't'),
    ('44444444-4444-4444-4444-444444444444', 'local-profile', 'Plain', 'focus', '{}', 't', 't');
)sql");
    else
        sql += QStringLiteral(R"sql(
INSERT INTO projects (id, profile_id, name, color_token, created_at, updated_at) VALUES
    ('11111111-1111-1111-1111-111111111111', 'local-profile', 'Pallamo', 'focus', 't', 't'),
    ('22222222-2222-2222-2222-222222222222', 'local-profile', 'Reading', 'focus', 't', 't');
)sql");
    sql += QStringLiteral(R"sql(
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
INSERT INTO time_blocks (id, profile_id, project_id, start_at, end_at, title, label, block_type, status, confidence,
    source, is_user_edited, metadata_json, created_at, updated_at) VALUES
    ('B1000000-0000-0000-0000-000000000001', 'local-profile', '11111111-1111-1111-1111-111111111111',
     '2024-03-04T01:00:00.000Z', '2024-03-04T02:00:00.000Z', 'old block', 'Coding', 'time_block', 'confirmed',
     'high', 'user_edited', 1, '{"evidence":[],"statusText":"","confirmationOptions":[]}', 't', 't');
INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name, metadata_json, created_at)
    VALUES ('E1000000-0000-0000-0000-000000000001', 'local-profile', 'appActive', '2024-03-04T01:00:00.000Z',
    '2024-03-04T01:05:00.000Z', 'Terminal', '{"titleSource":"none"}', 't');
INSERT INTO focus_sessions (id, profile_id, started_at, ended_at, label, sound_mode, created_at, updated_at)
    VALUES ('F1000000-0000-0000-0000-000000000001', 'local-profile', '2024-03-04T01:00:00.000Z',
    '2024-03-04T01:25:00.000Z', '', 'calm', 't', 't');
)sql");
    if (version >= 13)
        sql += QStringLiteral(R"sql(
INSERT INTO action_todo_recurrences (id, profile_id, title, schedule_json, starts_on, created_at, updated_at) VALUES
    ('C0000000-0000-0000-0000-000000000001', 'local-profile', 'standup', '{"daily":{}}', '2024-03-01', 't', 't');
INSERT INTO action_todos (id, profile_id, title, address_kind, address_key, state, created_at, updated_at,
    state_changed_at, recurrence_id, recurrence_schedule_json) VALUES
    ('A0000000-0000-0000-0000-000000000004', 'local-profile', 'standup', 'day', '2024-03-05', 'open', 't', 't', 't',
     'C0000000-0000-0000-0000-000000000001', '{"daily":{}}');
)sql");
    if (version >= 14)
        sql += QStringLiteral("INSERT INTO ivra_conversations VALUES ('1A000000-0000-0000-0000-000000000001',"
                              " 'free', NULL, 'old question', 1709510400, 1709510400);\n");
    if (version >= 15)
        sql += QStringLiteral("INSERT INTO morning_thoughts VALUES ('local-profile', '2024-03-04', 'morning', "
                              "'2024-03-04T00:00:00.000Z');\n");
    return sql;
}

class SchemaMigrationTest : public RepositoryTest {
protected:
    // A file as the program left it at `version`, with rows of every kind.
    void buildFileAtVersion(int version, bool projectsHaveMetadata = true)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path()).path()));
        auto db = raw();
        db->executeBatch(historicalSchema(version, projectsHaveMetadata));
        db->executeBatch(historicalRows(version, projectsHaveMetadata));
    }

    // Column names of every table, as "table: a, b, c" with the names sorted: an upgraded
    // file may have its added columns in another place than a new file.
    QStringList columnSets()
    {
        QStringList result;
        for (const QString& table : tables()) {
            QStringList names = columns(table);
            names.sort();
            result << table + ": " + names.join(", ");
        }
        return result;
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
    EXPECT_EQ(versions(), versionList(16));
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
    ASSERT_EQ(applied.size(), 16);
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
    QStringList newFileColumns;
    {
        QTemporaryDir other;
        SQLiteZedeRiviRepository fresh(other.filePath("new.sqlite"), environment());
        LocalSQLiteDatabase db(other.filePath("new.sqlite"), SQLiteOpenMode::readOnly, diagnostics);
        for (const QString& table : texts(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
            QStringList names = texts(db, QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(table));
            names.sort();
            newFileColumns << table + ": " + names.join(", ");
        }
    }
    buildFileAtVersion(version);
    const auto repository = open();

    // The same tables, indexes and columns as a new file, and every version recorded once;
    // versions the file had keep their first time.
    EXPECT_EQ(tables(), sorted(expectedTables));
    EXPECT_EQ(indexes(), expectedIndexes);
    EXPECT_EQ(columnSets(), newFileColumns);
    EXPECT_EQ(versions(), versionList(16));
    EXPECT_EQ(texts("SELECT applied_at FROM schema_migrations WHERE version = ?", { version }),
        QStringList { version <= 10 ? "2024-01-01T00:00:00.000Z" : "2024-01-02T00:00:00.000Z" });
    EXPECT_EQ(texts("SELECT applied_at FROM schema_migrations WHERE version = 16"),
        QStringList { "2025-03-01T08:15:30.123Z" });

    // Added columns carry their defaults in old rows.
    EXPECT_EQ(scalar("SELECT has_manual_task_order FROM day_plan_selections"), 0);
    EXPECT_EQ(scalar("SELECT progress_provided + tomorrow_provided FROM daily_reviews"), 2);
    EXPECT_EQ(texts("SELECT additional_todo_ids_json FROM daily_reviews"), QStringList { "[]" });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_weekly_contexts WHERE is_in_direction = 1"), 5);
    EXPECT_EQ(texts("SELECT note FROM action_todos WHERE id LIKE 'A%1'"), QStringList { "<null>" });

    // Version 11: of the two catalog projects sharing "focus" the first keeps it and the
    // second takes the first free palette colour; projects outside the catalog keep theirs.
    const QStringList colors = texts("SELECT name || '=' || color_token FROM projects ORDER BY id");
    if (version < 11)
        EXPECT_EQ(colors, (QStringList { "Pallamo=focus", "Reading=research", "Pending=focus", "Plain=focus" }));
    else
        EXPECT_EQ(colors, (QStringList { "Pallamo=focus", "Reading=focus", "Pending=focus", "Plain=focus" }));

    // Version 12: a Sunday week key moves to its Monday unless that Monday is taken;
    // texts that are no calendar date, and day-addressed todos, stay.
    const QStringList contextKeys
        = texts("SELECT local_week_start_key FROM project_weekly_contexts ORDER BY project_id, local_week_start_key");
    const QStringList judgmentKeys
        = texts("SELECT kept_judgment || '@' || local_week_start_key FROM weekly_feedback_judgments ORDER BY 1");
    const QStringList todoKeys = texts("SELECT address_key FROM action_todos WHERE id < 'A0000000-0000-0000-0000-000000000004' ORDER BY id");
    if (version < 12) {
        EXPECT_EQ(contextKeys, (QStringList { "2024-03-04", "2024-03-10", "2024-03-11", "2024-02-30", "2024-3-03" }));
        EXPECT_EQ(judgmentKeys,
            (QStringList { "monday@2024-03-18", "sunday before a monday@2024-03-17", "sunday@2024-03-04" }));
        EXPECT_EQ(todoKeys, (QStringList { "2024-03-04", "2024-03-04", "2024-03-03" }));
    } else {
        EXPECT_EQ(contextKeys, (QStringList { "2024-03-03", "2024-03-10", "2024-03-11", "2024-02-30", "2024-3-03" }));
        EXPECT_EQ(judgmentKeys,
            (QStringList { "monday@2024-03-18", "sunday before a monday@2024-03-17", "sunday@2024-03-03" }));
        EXPECT_EQ(todoKeys, (QStringList { "2024-03-03", "2024-03-04", "2024-03-03" }));
    }

    // Version 13: old todos are no occurrences; a file that had recurrences keeps them, and
    // one occurrence per definition and key is all the new index allows.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM action_todos WHERE recurrence_id IS NULL"), 3);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM action_todo_recurrences"), version >= 13 ? 1 : 0);
    {
        auto db = raw();
        db->executeBatch("INSERT OR IGNORE INTO action_todo_recurrences (id, profile_id, title, schedule_json,"
                         " starts_on, created_at, updated_at) VALUES ('C0000000-0000-0000-0000-000000000001',"
                         " 'local-profile', 'standup', '{\"daily\":{}}', '2024-03-01', 't', 't');"
                         "INSERT INTO action_todos (id, profile_id, title, address_kind, address_key, state,"
                         " created_at, updated_at, state_changed_at, recurrence_id) VALUES"
                         " ('A0000000-0000-0000-0000-000000000009', 'local-profile', 'standup', 'day', '2024-03-06',"
                         " 'open', 't', 't', 't', 'C0000000-0000-0000-0000-000000000001'),"
                         " ('A0000000-0000-0000-0000-000000000010', 'local-profile', 'standup', 'day', '2024-03-07',"
                         " 'open', 't', 't', 't', 'C0000000-0000-0000-0000-000000000001');");
        EXPECT_THROW(db->execute("UPDATE action_todos SET address_key = '2024-03-06'"
                                 " WHERE id = 'A0000000-0000-0000-0000-000000000010'"),
            PersistenceError);
    }

    // Versions 14 and 15: what the file held is still there.
    EXPECT_EQ(repository->loadIvraConversations().size(), version >= 14 ? 1u : 0u);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM morning_thoughts"), version >= 15 ? 1 : 0);

    // The day's records read back through the repository.
    const QDateTime day = QDateTime(QDate(2024, 3, 4), QTime(0, 0), Qt::UTC);
    const auto blocks = repository->loadTimeBlocks(day, day.addDays(1));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].id, oldBlockID);
    EXPECT_EQ(blocks[0].title, "old block");
    ASSERT_TRUE(blocks[0].theme.has_value());
    EXPECT_EQ(blocks[0].theme->name, "Pallamo");
    EXPECT_TRUE(blocks[0].isUserEdited);
    const auto events = repository->loadActivityEvents(day, day.addDays(1));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id, oldEventID);
    EXPECT_EQ(events[0].metadata, (std::map<QString, QString> { { "titleSource", "none" } }));
    const auto sessions = repository->loadFocusSessions(day, day.addDays(1));
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].manualSession()->sound, SoundMode::calm);
}

INSTANTIATE_TEST_SUITE_P(Versions, SchemaVersionUpgradeTest, ::testing::Values(10, 11, 12, 13, 14, 15));

TEST_F(SchemaMigrationTest, FileFromBeforeProjectMetadataGainsItWithAnEmptyObject)
{
    buildFileAtVersion(10, false);
    open();
    EXPECT_EQ(texts("SELECT metadata_json FROM projects"), (QStringList { "{}", "{}" }));
    EXPECT_EQ(texts("SELECT metadata_json FROM labels"), QStringList {});
    EXPECT_TRUE(columns("labels").contains("metadata_json"));
    EXPECT_EQ(versions(), versionList(16));
}

// Version 11 walks the projects in the catalog's own order: of two projects the catalog
// cannot tell apart by position or name, the one it lists first (the smaller identifier)
// keeps the shared colour, however the rows were stored.
TEST_F(SchemaMigrationTest, ColourStepFollowsTheCatalogsOrder)
{
    buildFileAtVersion(10);
    raw()->executeBatch(QStringLiteral(R"sql(
INSERT INTO projects (id, profile_id, name, color_token, metadata_json, created_at, updated_at) VALUES
    ('99999999-9999-9999-9999-999999999999', 'local-profile', 'Notes', 'plum',
     '{"directionKind":"life","sortIndex":5}', 't', 't'),
    ('55555555-5555-5555-5555-555555555555', 'local-profile', 'notes', 'plum',
     '{"directionKind":"life","sortIndex":5}', 't', 't');
)sql"));
    const auto repository = open();
    QStringList catalog;
    for (const ProjectCatalogRecord& record : repository->loadProjectCatalog())
        catalog << record.name;
    ASSERT_EQ(catalog, (QStringList { "Pallamo", "Reading", "notes", "Notes" }));
    EXPECT_EQ(texts("SELECT color_token FROM projects WHERE id = '55555555-5555-5555-5555-555555555555'"),
        QStringList { "plum" });
    EXPECT_NE(texts("SELECT color_token FROM projects WHERE id = '99999999-9999-9999-9999-999999999999'"),
        QStringList { "plum" });
}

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

// A step that fails with an error of another kind (a project whose metadata does not
// decode while colours are assigned) is the open's PersistenceError, and the step rolls back.
TEST_F(SchemaMigrationTest, StepFailingWithAnotherErrorIsAPersistenceErrorAndRollsBack)
{
    buildFileAtVersion(10);
    raw()->executeBatch("UPDATE projects SET metadata_json = '{\"directionKind\": 7' ;");
    const QStringList colorsBefore = texts("SELECT color_token FROM projects ORDER BY id");
    const auto error = expectPersistenceError([&] { open(); });
    EXPECT_FALSE(error.errorDescription().isEmpty());
    EXPECT_EQ(versions(), versionList(10));
    EXPECT_EQ(texts("SELECT color_token FROM projects ORDER BY id"), colorsBefore);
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
    EXPECT_EQ(expectPersistenceError([&] { openReadOnly(); }).errorDescription(), "file is not a database");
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
    EXPECT_EQ(expectPersistenceError([&] { openReadOnly(); }).errorDescription(),
        "Database schema version 17 is newer than the supported version 16.");
    EXPECT_EQ(schemaText(), schema);
}

// Opening reads the schema only: damage in a table's own pages opens, and the first read that
// reaches them fails with the damaged file's error; the file stays as it was.
TEST_F(SchemaMigrationTest, DamageInATablesPagesFailsTheReadThatReachesIt)
{
    const QDateTime from = clock.addSecs(-3600);
    {
        auto repository = open();
        for (int i = 0; i < 300; ++i) {
            CapturedActivityEvent event;
            event.id = QUuid::createUuid();
            event.startedAt = from.addSecs(i * 5);
            event.endedAt = from.addSecs(i * 5 + 5);
            event.appName = QStringLiteral("Editor");
            event.bundleId = QStringLiteral("editor");
            event.windowTitle = QStringLiteral("notes %1.md").arg(i);
            repository->appendActivityEvent(event);
        }
        ASSERT_EQ(repository->loadActivityEventsOverlapping(from, clock).size(), 300U);
    }
    const std::int64_t pageSize = scalar("PRAGMA page_size");
    const std::int64_t root = scalar("SELECT rootpage FROM sqlite_master WHERE name = 'activity_events'");
    ASSERT_GT(root, 1);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((root - 1) * pageSize));
    ASSERT_EQ(file.write(QByteArray(pageSize, char(0xA5))), pageSize);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray damaged = file.readAll();
    file.close();

    auto repository = open();
    EXPECT_EQ(expectPersistenceError([&] { repository->loadActivityEventsOverlapping(from, clock); }).errorDescription(),
        "database disk image is malformed");
    repository.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), damaged);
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
