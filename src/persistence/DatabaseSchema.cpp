#include "persistence/DatabaseSchema.h"

namespace DatabaseSchema {

namespace {

const char* const morningThoughts = R"sql(
CREATE TABLE IF NOT EXISTS morning_thoughts (
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_date_key TEXT NOT NULL,
    text TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_date_key)
);
)sql";

} // namespace

QString baseScript()
{
    static const QString script = QStringLiteral(R"sql(
PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;

CREATE TABLE IF NOT EXISTS schema_migrations (
    version INTEGER PRIMARY KEY,
    applied_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS profiles (
    id TEXT PRIMARY KEY,
    display_name TEXT NOT NULL,
    timezone TEXT NOT NULL,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS projects (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    name TEXT NOT NULL,
    color_token TEXT NOT NULL,
    is_archived INTEGER NOT NULL DEFAULT 0,
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS labels (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    name TEXT NOT NULL,
    system_key TEXT,
    is_archived INTEGER NOT NULL DEFAULT 0,
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS intentions (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    project_id TEXT REFERENCES projects(id),
    label_id TEXT REFERENCES labels(id),
    cadence TEXT NOT NULL,
    target_seconds REAL,
    limit_seconds REAL,
    starts_on TEXT,
    ends_on TEXT,
    is_enabled INTEGER NOT NULL DEFAULT 1,
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS activity_events (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    event_type TEXT NOT NULL,
    started_at TEXT NOT NULL,
    ended_at TEXT,
    app_name TEXT,
    bundle_id TEXT,
    window_title TEXT,
    url TEXT,
    browser_title TEXT,
    idle_seconds REAL,
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_activity_events_profile_started ON activity_events(profile_id, started_at);

CREATE TABLE IF NOT EXISTS recognition_rules (
    id TEXT PRIMARY KEY,
    profile_id TEXT REFERENCES profiles(id),
    source TEXT NOT NULL,
    match_scope TEXT NOT NULL,
    match_value_json TEXT NOT NULL,
    label_probabilities_json TEXT NOT NULL,
    specificity TEXT NOT NULL,
    confidence REAL NOT NULL,
    support_count INTEGER NOT NULL DEFAULT 1,
    catalog_version INTEGER NOT NULL,
    is_enabled INTEGER NOT NULL DEFAULT 1,
    last_used_at TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_recognition_rules_profile ON recognition_rules(profile_id, is_enabled);

CREATE TABLE IF NOT EXISTS time_blocks (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    project_id TEXT REFERENCES projects(id),
    start_at TEXT NOT NULL,
    end_at TEXT,
    title TEXT NOT NULL,
    label TEXT NOT NULL,
    secondary_label TEXT,
    block_type TEXT NOT NULL,
    status TEXT NOT NULL,
    confidence TEXT NOT NULL,
    source TEXT NOT NULL,
    is_user_edited INTEGER NOT NULL DEFAULT 0,
    evidence_summary_json TEXT NOT NULL DEFAULT '[]',
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_time_blocks_profile_start ON time_blocks(profile_id, start_at);

CREATE TABLE IF NOT EXISTS project_affinity_observations (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    project_id TEXT NOT NULL REFERENCES projects(id),
    block_id TEXT NOT NULL,
    source TEXT NOT NULL,
    signature_json TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_project_affinity_profile_created ON project_affinity_observations(profile_id, created_at);
CREATE INDEX IF NOT EXISTS idx_project_affinity_project ON project_affinity_observations(profile_id, project_id);

CREATE TABLE IF NOT EXISTS project_learning_configuration (
    profile_id TEXT PRIMARY KEY REFERENCES profiles(id),
    enabled INTEGER NOT NULL DEFAULT 1,
    generation INTEGER NOT NULL DEFAULT 0,
    reset_generation INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE IF NOT EXISTS focus_sessions (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    started_at TEXT NOT NULL,
    ended_at TEXT,
    project_id TEXT REFERENCES projects(id),
    label TEXT NOT NULL,
    sound_mode TEXT NOT NULL,
    linked_block_id TEXT REFERENCES time_blocks(id),
    source TEXT NOT NULL DEFAULT 'manual',
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);

CREATE TABLE IF NOT EXISTS break_sessions (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    started_at TEXT NOT NULL,
    ended_at TEXT NOT NULL,
    source TEXT NOT NULL,
    metadata_json TEXT NOT NULL DEFAULT '{}',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_break_sessions_profile_start ON break_sessions(profile_id, started_at);

CREATE TABLE IF NOT EXISTS settings (
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    key TEXT NOT NULL,
    value_json TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, key)
);

CREATE TABLE IF NOT EXISTS action_todos (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL,
    note TEXT,
    project_id TEXT REFERENCES projects(id),
    address_kind TEXT NOT NULL CHECK(address_kind IN ('day', 'week')),
    address_key TEXT NOT NULL,
    state TEXT NOT NULL CHECK(state IN ('open', 'completed', 'dropped')),
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    state_changed_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_action_todos_profile_address ON action_todos(profile_id, address_kind, address_key, state);

CREATE TABLE IF NOT EXISTS backlog_items (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL,
    note TEXT,
    project_id TEXT REFERENCES projects(id),
    bucket TEXT NOT NULL CHECK(bucket IN ('thisMonth', 'nextMonth', 'someday')),
    state TEXT NOT NULL DEFAULT 'open' CHECK(state IN ('open', 'dropped')),
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_backlog_items_profile ON backlog_items(profile_id, bucket, state);

CREATE TABLE IF NOT EXISTS day_plan_selections (
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_date_key TEXT NOT NULL,
    core_todo_id TEXT,
    task_todo_ids_json TEXT NOT NULL DEFAULT '[]',
    updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_date_key)
);
)sql") + QString::fromUtf8(morningThoughts) + QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS project_weekly_contexts (
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_week_start_key TEXT NOT NULL,
    project_id TEXT NOT NULL REFERENCES projects(id),
    goal_text TEXT,
    time_reference_kind TEXT CHECK(time_reference_kind IN ('desired', 'maximum')),
    duration_minutes INTEGER,
    order_position INTEGER NOT NULL DEFAULT 0,
    is_in_direction INTEGER NOT NULL DEFAULT 1 CHECK(is_in_direction IN (0, 1)),
    updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_week_start_key, project_id),
    CHECK((time_reference_kind IS NULL AND duration_minutes IS NULL)
        OR (time_reference_kind IS NOT NULL AND duration_minutes >= 30))
);
CREATE INDEX IF NOT EXISTS idx_project_weekly_contexts_profile_week ON project_weekly_contexts(profile_id, local_week_start_key, order_position);

CREATE TABLE IF NOT EXISTS weekly_feedback_judgments (
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_week_start_key TEXT NOT NULL,
    kept_judgment TEXT,
    next_adjustment TEXT,
    explicit_non_action TEXT,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_week_start_key)
);

CREATE TABLE IF NOT EXISTS daily_reviews (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_date_key TEXT NOT NULL,
    first_opened_at TEXT NOT NULL,
    last_completed_at TEXT NOT NULL,
    progress_kind TEXT NOT NULL CHECK(progress_kind IN ('text', 'no_clear_progress')),
    progress_text TEXT,
    progress_provided INTEGER NOT NULL DEFAULT 1 CHECK(progress_provided IN (0, 1)),
    signal_text TEXT,
    tomorrow_kind TEXT NOT NULL CHECK(tomorrow_kind IN ('todo', 'none')),
    next_todo_id TEXT REFERENCES action_todos(id),
    tomorrow_provided INTEGER NOT NULL DEFAULT 1 CHECK(tomorrow_provided IN (0, 1)),
    evidence_block_ids_json TEXT NOT NULL DEFAULT '[]',
    additional_todo_ids_json TEXT NOT NULL DEFAULT '[]',
    updated_at TEXT NOT NULL,
    UNIQUE (profile_id, local_date_key)
);
CREATE INDEX IF NOT EXISTS idx_daily_reviews_profile_date ON daily_reviews(profile_id, local_date_key);

INSERT OR IGNORE INTO schema_migrations(version, applied_at) VALUES
    (1, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (2, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (3, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (4, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (5, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (6, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (7, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (8, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (9, strftime('%Y-%m-%dT%H:%M:%fZ', 'now')),
    (10, strftime('%Y-%m-%dT%H:%M:%fZ', 'now'));
)sql");
    return script;
}

const std::array<ColumnAddition, 9> columnAdditions { {
    { "projects", "metadata_json TEXT NOT NULL DEFAULT '{}'" },
    { "labels", "metadata_json TEXT NOT NULL DEFAULT '{}'" },
    { "focus_sessions", "source TEXT NOT NULL DEFAULT 'manual'" },
    { "daily_reviews", "additional_todo_ids_json TEXT NOT NULL DEFAULT '[]'" },
    { "daily_reviews", "progress_provided INTEGER NOT NULL DEFAULT 1 CHECK(progress_provided IN (0, 1))" },
    { "daily_reviews", "tomorrow_provided INTEGER NOT NULL DEFAULT 1 CHECK(tomorrow_provided IN (0, 1))" },
    { "project_weekly_contexts", "is_in_direction INTEGER NOT NULL DEFAULT 1 CHECK(is_in_direction IN (0, 1))" },
    { "action_todos", "note TEXT" },
    { "day_plan_selections",
        "has_manual_task_order INTEGER NOT NULL DEFAULT 0 CHECK(has_manual_task_order IN (0, 1))" },
} };

const std::array<ColumnAddition, 2> recurrenceColumns { {
    { "action_todos", "recurrence_id TEXT" },
    { "action_todos", "recurrence_schedule_json TEXT" },
} };

QString recurrenceTableScript()
{
    return QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS action_todo_recurrences (
    id TEXT PRIMARY KEY,
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    title TEXT NOT NULL,
    note TEXT,
    project_id TEXT REFERENCES projects(id),
    schedule_json TEXT NOT NULL,
    starts_on TEXT NOT NULL,
    ended_after TEXT,
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_action_todo_recurrences_profile ON action_todo_recurrences(profile_id, ended_after);
)sql");
}

QString recurrenceDateIndex()
{
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS idx_action_todos_recurrence_date"
                          " ON action_todos(profile_id, recurrence_id, address_key)"
                          " WHERE recurrence_id IS NOT NULL");
}

QString ivraScript()
{
    return QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS ivra_conversations (
    id TEXT PRIMARY KEY,
    lens_kind TEXT NOT NULL,
    anchor_key TEXT,
    title TEXT NOT NULL,
    created_at REAL NOT NULL,
    updated_at REAL NOT NULL
);
CREATE INDEX IF NOT EXISTS idx_ivra_conversations_updated ON ivra_conversations(updated_at DESC);

CREATE TABLE IF NOT EXISTS ivra_messages (
    id TEXT PRIMARY KEY,
    conversation_id TEXT NOT NULL REFERENCES ivra_conversations(id) ON DELETE CASCADE,
    turn_id TEXT NOT NULL,
    ordinal INTEGER NOT NULL,
    role TEXT NOT NULL CHECK(role IN ('user', 'assistant')),
    body TEXT NOT NULL,
    state TEXT NOT NULL CHECK(state IN ('pending', 'complete', 'unavailable')),
    created_at REAL NOT NULL,
    route_version TEXT,
    model_version TEXT,
    error_category TEXT,
    UNIQUE (conversation_id, ordinal),
    UNIQUE (conversation_id, turn_id, role)
);
CREATE INDEX IF NOT EXISTS idx_ivra_messages_conversation ON ivra_messages(conversation_id, ordinal);

CREATE TABLE IF NOT EXISTS ivra_message_sources (
    message_id TEXT NOT NULL REFERENCES ivra_messages(id) ON DELETE CASCADE,
    ordinal INTEGER NOT NULL,
    source_kind TEXT NOT NULL,
    source_key TEXT NOT NULL,
    PRIMARY KEY (message_id, ordinal)
);

CREATE TABLE IF NOT EXISTS ivra_invitation_receipts (
    event_key TEXT PRIMARY KEY,
    kind TEXT NOT NULL,
    disposition TEXT NOT NULL,
    occurred_at REAL NOT NULL
);
)sql");
}

QString morningThoughtsTable()
{
    return QString::fromUtf8(morningThoughts);
}

QString dailyReviewDraftsTable()
{
    return QStringLiteral(R"sql(
CREATE TABLE IF NOT EXISTS daily_review_drafts (
    profile_id TEXT NOT NULL REFERENCES profiles(id),
    local_date_key TEXT NOT NULL,
    draft_json TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    PRIMARY KEY (profile_id, local_date_key)
);
)sql");
}

} // namespace DatabaseSchema
