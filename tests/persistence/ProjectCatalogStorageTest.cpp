#include "RawRowSupport.h"

#include "persistence/PersistedBlockMetadata.h"

namespace {

// Asia/Shanghai (UTC+8). "Now" is Wednesday 5 March 2025, 12:00 local; the current week
// began on Monday 3 March 00:00 local = 2 March 16:00 UTC.
const QDateTime now = QDateTime(QDate(2025, 3, 5), QTime(4, 0), Qt::UTC);
const QDateTime currentMonday = QDateTime(QDate(2025, 3, 2), QTime(16, 0), Qt::UTC);

QDateTime hoursAfter(const QDateTime& base, double hours)
{
    return base.addMSecs(static_cast<qint64>(hours * 3600 * 1000));
}

class ProjectCatalogStorageTest : public RawRowTest {
protected:
    const QUuid p = uuid('A', 1);
    const QUuid q = uuid('A', 2);
    const QUuid r = uuid('A', 3);

    void SetUp() override
    {
        RawRowTest::SetUp();
        insertProject(p, "P", directionMetadata("invest", 0));
        insertProject(q, "Q", directionMetadata("life", 1));
        insertProject(r, "R", directionMetadata("boundary", 2));
    }

    ProjectDetailSnapshot detail(const QUuid& project) { return repository->loadProjectDetail(project, now, Calendar(zone)); }

    std::optional<QDateTime> lastActivity(const QUuid& project)
    {
        for (const auto& record : repository->loadProjectCatalog()) {
            if (record.id == project)
                return record.lastActivityAt;
        }
        ADD_FAILURE() << "project not in catalog";
        return std::nullopt;
    }

    PersistedBlockMetadata storedMetadata(const QUuid& block)
    {
        const auto rows = texts("SELECT metadata_json FROM time_blocks WHERE id = ?", { text(block) });
        return Json::decode<PersistedBlockMetadata>(Json::parse(rows.value(0).toUtf8()));
    }
};

// --- catalog --------------------------------------------------------------------------

TEST_F(ProjectCatalogStorageTest, CatalogListsDirectionProjectsInSortOrderWithTheirStoredState)
{
    insertProject(uuid('A', 4), "pending one", directionMetadata("pending", 0));
    insertProject(uuid('A', 5), "plain project", QStringLiteral("{}"));
    insertProject(uuid('A', 6), "beta", directionMetadata("invest", 1), "ultraviolet", 1);
    insertProject(uuid('A', 7), "Alpha", directionMetadata("invest", 1));
    insertProject(uuid('A', 8), "aardvark", directionMetadata("invest"));
    // The text "directionKind" without a kind still makes it a catalog project.
    insertProject(uuid('A', 9), "no kind", QStringLiteral("{\"description\":\"directionKind\"}"));

    const auto catalog = repository->loadProjectCatalog();
    std::vector<QString> names;
    for (const auto& record : catalog)
        names.push_back(record.name);
    EXPECT_EQ(names, (std::vector<QString> { "P", "Alpha", "beta", "Q", "R", "aardvark", "no kind" }));

    const auto& beta = catalog[2];
    EXPECT_EQ(beta.status, ProjectLifecycleStatus::ended);
    EXPECT_EQ(beta.colorToken, ThemeColorToken::unconfirmed);
    EXPECT_EQ(catalog[0].status, ProjectLifecycleStatus::ongoing);
    EXPECT_EQ(catalog[0].colorToken, ThemeColorToken::focus);
    EXPECT_FALSE(catalog[0].lastActivityAt.has_value());
}

TEST_F(ProjectCatalogStorageTest, LastActivityIsTheLatestPrimaryOrSecondaryBlockThatIsNotSkipped)
{
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(2, 0), Qt::UTC);
    insertBlock({ .id = uuid('B', 1), .project = p, .start = t, .end = hoursAfter(t, 1) });
    // Q only ever appears as the secondary project.
    insertBlock({ .id = uuid('B', 2), .project = p, .start = hoursAfter(t, 2), .end = hoursAfter(t, 3),
        .secondary = q, .fraction = 0.4 });
    // A skipped block counts for neither of its projects.
    insertBlock({ .id = uuid('B', 3), .project = p, .start = hoursAfter(t, 5), .end = hoursAfter(t, 6),
        .status = "skipped", .secondary = q, .fraction = 0.5 });
    // Without an end, the update time is the activity time.
    insertBlock({ .id = uuid('B', 4), .project = r, .start = hoursAfter(t, 1), .end = std::nullopt,
        .updatedAt = at(hoursAfter(t, 1.5)) });
    insertBlock({ .id = uuid('B', 5), .project = q, .start = t, .end = hoursAfter(t, 0.5), .secondary = r,
        .fraction = 0.2 });

    EXPECT_EQ(lastActivity(p), hoursAfter(t, 3));
    EXPECT_EQ(lastActivity(q), hoursAfter(t, 3));
    EXPECT_EQ(lastActivity(r), hoursAfter(t, 1.5));
}

TEST_F(ProjectCatalogStorageTest, CatalogFailsWholeOnUnreadableMetadataOrActivityTime)
{
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(2, 0), Qt::UTC);
    insertBlock({ .id = uuid('B', 1), .project = p, .start = t, .end = hoursAfter(t, 1),
        .metadataText = QStringLiteral("{\"evidence\": [") });
    EXPECT_THROW(repository->loadProjectCatalog(), Json::DecodingError);

    db->execute("DELETE FROM time_blocks");
    insertBlock({ .id = uuid('B', 2), .project = q, .start = t, .end = hoursAfter(t, 1), .secondary = r, .fraction = 0.5 });
    db->execute("UPDATE time_blocks SET end_at = '2025-03-01 03:00:00'");
    const auto error = expectPersistenceError([&] { repository->loadProjectCatalog(); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::invalidDate);

    db->execute("DELETE FROM time_blocks");
    db->execute("UPDATE projects SET metadata_json = '{\"directionKind\": \"someday\"}' WHERE id = ?", { text(p) });
    EXPECT_THROW(repository->loadProjectCatalog(), Json::DecodingError);
}

// A catalog read on another connection from a snapshot gives what this connection gave
// when the snapshot was taken, whatever is written after; what it decoded serves this
// connection later without hiding a text that no longer decodes.
TEST_F(ProjectCatalogStorageTest, SnapshotCatalogIsTheFileAsItWasWhenTakenAndItsDigestsServeLaterLoads)
{
    const QDateTime t = QDateTime(QDate(2025, 3, 1), QTime(2, 0), Qt::UTC);
    insertBlock({ .id = uuid('B', 1), .project = p, .start = t, .end = hoursAfter(t, 1), .secondary = q, .fraction = 0.3 });
    const auto before = repository->loadProjectCatalog();
    auto snapshot = repository->openReadSnapshot();
    ASSERT_TRUE(snapshot->isReadOnly());

    // Written after the snapshot, through the repository's connection and another one.
    insertBlock({ .id = uuid('B', 2), .project = r, .start = hoursAfter(t, 4), .end = hoursAfter(t, 5),
        .secondary = p, .fraction = 0.5 });
    repository->setProjectName(QStringLiteral("P renamed"), p);
    const auto after = repository->loadProjectCatalog();
    ASSERT_NE(after, before);

    EXPECT_EQ(snapshot->loadProjectCatalog(), before);

    repository->adoptMetadataDigests(*snapshot);
    EXPECT_EQ(repository->loadProjectCatalog(), after);
    db->execute("UPDATE time_blocks SET metadata_json = '{\"evidence\": [' WHERE id = ?", { text(uuid('B', 1)) });
    EXPECT_THROW(repository->loadProjectCatalog(), Json::DecodingError);
}

TEST_F(ProjectCatalogStorageTest, NoSnapshotOfAClosedRepository)
{
    repository->close();
    const auto error = expectPersistenceError([&] { repository->openReadSnapshot(); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
}

// --- detail ---------------------------------------------------------------------------

struct ShareCase {
    const char* name;
    bool primary; // the project is the block's primary (else its secondary)
    std::optional<char> other; // 'Q' for another project, 'S' for the same project
    std::optional<double> fraction;
    std::optional<double> expectedShare; // none: the block does not count
};

class ProjectShareTest : public ProjectCatalogStorageTest, public ::testing::WithParamInterface<ShareCase> { };

TEST_P(ProjectShareTest, BlockCountsWithTheProjectsShare)
{
    const ShareCase c = GetParam();
    const QDateTime start = hoursAfter(currentMonday, 10);
    BlockRow row { .id = uuid('B', 1), .project = c.primary ? p : q, .start = start, .end = hoursAfter(start, 2) };
    if (c.other)
        row.secondary = c.primary ? (*c.other == 'S' ? p : q) : p;
    row.fraction = c.fraction;
    insertBlock(row);

    const auto snapshot = detail(p);
    if (!c.expectedShare) {
        EXPECT_EQ(snapshot.totalDuration, 0);
        EXPECT_TRUE(snapshot.currentWeekBlocks.empty());
        return;
    }
    EXPECT_NEAR(snapshot.totalDuration, 7200 * *c.expectedShare, 1e-6);
    EXPECT_NEAR(snapshot.weeklyActuals.back().duration, 7200 * *c.expectedShare, 1e-6);
    ASSERT_EQ(snapshot.recentBlocks.size(), 1u);
    EXPECT_NEAR(snapshot.recentBlocks[0].allocationFraction, *c.expectedShare, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Shares, ProjectShareTest,
    ::testing::Values(ShareCase { "onlyProject", true, std::nullopt, std::nullopt, 1.0 },
        ShareCase { "primaryBesideSecondary", true, 'Q', 0.3, 0.7 },
        ShareCase { "primaryWithLargeSecondary", true, 'Q', 0.995, 0.01 },
        ShareCase { "primaryWithSecondaryWithoutShare", true, 'Q', std::nullopt, 1.0 },
        ShareCase { "secondary", false, 'Q', 0.3, 0.3 },
        ShareCase { "secondaryTinyShare", false, 'Q', 0.005, 0.01 },
        ShareCase { "secondaryZeroShare", false, 'Q', 0.0, 0.01 },
        ShareCase { "secondaryHugeShare", false, 'Q', 0.995, 0.99 },
        ShareCase { "secondaryWithoutShare", false, 'Q', std::nullopt, std::nullopt },
        // Both projects the same: the block is the project's whole, as the week's
        // allocation counts it.
        ShareCase { "secondaryIsThePrimary", true, 'S', 0.4, 1.0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectCatalogStorageTest, DetailCutsRunningBlocksToNowAndLeavesOutFutureAndSkippedOnes)
{
    // Running: no end, last updated after now.
    insertBlock({ .id = uuid('B', 1), .project = p, .start = hoursAfter(now, -1), .end = std::nullopt,
        .updatedAt = at(hoursAfter(now, 3)) });
    insertBlock({ .id = uuid('B', 2), .project = p, .start = hoursAfter(now, 1), .end = hoursAfter(now, 2) });
    insertBlock({ .id = uuid('B', 3), .project = p, .start = hoursAfter(now, -5), .end = hoursAfter(now, -4),
        .status = "skipped" });

    const auto snapshot = detail(p);
    EXPECT_DOUBLE_EQ(snapshot.totalDuration, 3600);
    ASSERT_EQ(snapshot.recentBlocks.size(), 1u);
    EXPECT_EQ(snapshot.recentBlocks[0].id, uuid('B', 1));
    EXPECT_EQ(snapshot.recentBlocks[0].endAt, now);
}

TEST_F(ProjectCatalogStorageTest, SixWeeksEndWithTheCurrentOneAndABlockOverMondaySplitsBetweenTwo)
{
    // Sunday 23:00 to Monday 01:00 local.
    insertBlock({ .id = uuid('B', 1), .project = p, .start = hoursAfter(currentMonday, -1),
        .end = hoursAfter(currentMonday, 1) });
    const auto snapshot = detail(p);

    ASSERT_EQ(snapshot.weeklyActuals.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(snapshot.weeklyActuals[i].weekStart, currentMonday.addDays(7 * (i - 5))) << i;
    EXPECT_DOUBLE_EQ(snapshot.weeklyActuals[4].duration, 3600);
    EXPECT_DOUBLE_EQ(snapshot.weeklyActuals[5].duration, 3600);
    EXPECT_DOUBLE_EQ(snapshot.weeklyActuals[0].duration, 0);
    ASSERT_EQ(snapshot.currentWeekBlocks.size(), 1u);
    EXPECT_EQ(snapshot.currentWeekBlocks[0].startAt, currentMonday);
    EXPECT_EQ(snapshot.currentWeekBlocks[0].endAt, hoursAfter(currentMonday, 1));
    EXPECT_EQ(snapshot.recentBlocks[0].startAt, hoursAfter(currentMonday, -1));
}

TEST_F(ProjectCatalogStorageTest, RecentBlocksAreTheThreeLatestWithEqualStartsInIdentifierOrder)
{
    const QDateTime base = hoursAfter(currentMonday, 2);
    insertBlock({ .id = uuid('B', 5), .project = p, .start = hoursAfter(base, 4), .end = hoursAfter(base, 5) });
    insertBlock({ .id = uuid('B', 1), .project = p, .start = base, .end = hoursAfter(base, 1) });
    insertBlock({ .id = uuid('B', 4), .project = p, .start = hoursAfter(base, 3), .end = hoursAfter(base, 3.5) });
    insertBlock({ .id = uuid('B', 3), .project = p, .start = hoursAfter(base, 3), .end = hoursAfter(base, 3.5) });
    insertBlock({ .id = uuid('B', 2), .project = p, .start = hoursAfter(base, 1), .end = hoursAfter(base, 2) });

    const auto snapshot = detail(p);
    std::vector<QUuid> recent;
    for (const auto& block : snapshot.recentBlocks)
        recent.push_back(block.id);
    EXPECT_EQ(recent, (std::vector { uuid('B', 5), uuid('B', 3), uuid('B', 4) }));
    std::vector<QUuid> week;
    for (const auto& block : snapshot.currentWeekBlocks)
        week.push_back(block.id);
    EXPECT_EQ(week, (std::vector { uuid('B', 1), uuid('B', 2), uuid('B', 3), uuid('B', 4), uuid('B', 5) }));
}

TEST_F(ProjectCatalogStorageTest, DetailReadsTheCurrentWeeksContextNormalized)
{
    db->execute("INSERT INTO project_weekly_contexts (profile_id, local_week_start_key, project_id, goal_text,"
                " time_reference_kind, duration_minutes, order_position, is_in_direction, updated_at)"
                " VALUES ('local-profile', '2025-03-03', ?, '  ship it  ', 'maximum', 20000, -3, 0,"
                " '2025-03-04T01:00:00.000Z')",
        { text(p) });
    db->execute("INSERT INTO project_weekly_contexts (profile_id, local_week_start_key, project_id, goal_text,"
                " order_position, updated_at) VALUES ('local-profile', '2025-02-24', ?, 'last week', 0,"
                " '2025-02-24T01:00:00.000Z')",
        { text(q) });

    const auto context = detail(p).weeklyContext;
    ASSERT_TRUE(context.has_value());
    EXPECT_EQ(context->localWeekStartKey, "2025-03-03");
    EXPECT_EQ(context->projectID, p);
    EXPECT_EQ(context->goalText, QStringLiteral("ship it"));
    EXPECT_EQ(context->timeReferenceKind, WeeklyTimeReferenceKind::maximum);
    EXPECT_EQ(context->durationMinutes, 10080);
    EXPECT_EQ(context->order, 0);
    EXPECT_TRUE(context->isInDirection);
    EXPECT_EQ(context->updatedAt, QDateTime(QDate(2025, 3, 4), QTime(1, 0), Qt::UTC));
    EXPECT_FALSE(detail(q).weeklyContext.has_value());

    db->execute("UPDATE project_weekly_contexts SET updated_at = 'yesterday' WHERE project_id = ?", { text(p) });
    EXPECT_EQ(expectPersistenceError([&] { detail(p); }).kind(), PersistenceError::Kind::invalidDate);
}

TEST_F(ProjectCatalogStorageTest, UnknownProjectGivesAnEmptySnapshotOfSixZeroWeeks)
{
    insertBlock({ .id = uuid('B', 1), .project = p, .start = hoursAfter(now, -2), .end = hoursAfter(now, -1) });
    const auto snapshot = detail(uuid('F', 1));
    EXPECT_EQ(snapshot.projectID, uuid('F', 1));
    EXPECT_EQ(snapshot.totalDuration, 0);
    ASSERT_EQ(snapshot.weeklyActuals.size(), 6u);
    for (const auto& week : snapshot.weeklyActuals)
        EXPECT_EQ(week.duration, 0);
    EXPECT_TRUE(snapshot.recentBlocks.empty());
    EXPECT_TRUE(snapshot.currentWeekBlocks.empty());
    EXPECT_FALSE(snapshot.weeklyContext.has_value());
}

TEST_F(ProjectCatalogStorageTest, DetailFailsOnAnyUnreadableMetadataOrTimes)
{
    insertBlock({ .id = uuid('B', 1), .project = p, .start = hoursAfter(now, -2), .end = hoursAfter(now, -1) });
    insertBlock({ .id = uuid('B', 2), .project = q, .start = hoursAfter(now, -2), .end = hoursAfter(now, -1) });
    EXPECT_DOUBLE_EQ(detail(p).totalDuration, 3600);
    // Unreadable times fail the load whether the block is the project's own or another's.
    for (const QUuid& id : { uuid('B', 2), uuid('B', 1) }) {
        for (const char* column : { "start_at", "end_at" }) {
            SCOPED_TRACE(column);
            db->execute(QStringLiteral("UPDATE time_blocks SET %1 = 'soon' WHERE id = ?").arg(QLatin1String(column)),
                { text(id) });
            EXPECT_EQ(expectPersistenceError([&] { detail(p); }).kind(), PersistenceError::Kind::invalidDate);
            db->execute(QStringLiteral("UPDATE time_blocks SET start_at = ?, end_at = ? WHERE id = ?"),
                { at(hoursAfter(now, -2)), at(hoursAfter(now, -1)), text(id) });
        }
    }
    EXPECT_DOUBLE_EQ(detail(p).totalDuration, 3600);
    db->execute("UPDATE time_blocks SET end_at = 'soon' WHERE id = ?", { text(uuid('B', 1)) });

    db->execute("UPDATE time_blocks SET end_at = NULL, metadata_json = '{\"evidence\":[]}' WHERE id = ?",
        { text(uuid('B', 2)) });
    db->execute("UPDATE time_blocks SET end_at = NULL WHERE id = ?", { text(uuid('B', 1)) });
    EXPECT_THROW(detail(p), Json::DecodingError);
}

// --- changes --------------------------------------------------------------------------

TEST_F(ProjectCatalogStorageTest, StatusColorAndNameChangeOnlyDirectionProjects)
{
    const QUuid plain = uuid('A', 5);
    insertProject(plain, "plain", QStringLiteral("{}"));
    for (const QUuid& id : { p, plain }) {
        repository->setProjectStatus(ProjectLifecycleStatus::ended, id);
        repository->setProjectColor(ThemeColorToken::plum, id);
        repository->setProjectName(QStringLiteral("  renamed "), id);
    }
    EXPECT_EQ(texts("SELECT name || '|' || color_token || '|' || is_archived || '|' || updated_at FROM projects"
                    " WHERE id IN (?, ?) ORDER BY id",
                  { text(p), text(plain) }),
        (QStringList { "  renamed |plum|1|" + at(clock), "plain|focus|0|2025-01-01T00:00:00.000Z" }));
    repository->setProjectStatus(ProjectLifecycleStatus::ongoing, p);
    EXPECT_EQ(scalar("SELECT is_archived FROM projects WHERE id = ?", { text(p) }), 0);
    // An identifier no row has changes nothing and succeeds.
    EXPECT_NO_THROW(repository->setProjectName(QStringLiteral("x"), uuid('F', 1)));
}

TEST_F(ProjectCatalogStorageTest, ReadOnlyRepositoryRefusesEveryChangeWithItsOwnSentence)
{
    const auto readOnly = openReadOnly();
    const std::vector<std::pair<std::function<void()>, QString>> refusals {
        { [&] { readOnly->setProjectStatus(ProjectLifecycleStatus::ended, p); },
            "Read-only repository cannot change Project status." },
        { [&] { readOnly->setProjectColor(ThemeColorToken::plum, p); }, "Read-only repository cannot change Project color." },
        { [&] { readOnly->setProjectName("x", p); }, "Read-only repository cannot change Project name." },
        { [&] { readOnly->deleteProject(p); }, "Read-only repository cannot delete Project." },
    };
    for (const auto& [call, message] : refusals)
        EXPECT_EQ(expectPersistenceError(call), PersistenceError::sqlite(message));
    EXPECT_EQ(texts("SELECT name || is_archived FROM projects WHERE id = ?", { text(p) }), QStringList { "P0" });
}

// --- delete ---------------------------------------------------------------------------

TEST_F(ProjectCatalogStorageTest, DeleteMovesBlocksToTheirOtherProjectAndDropsTheDeletedOneEverywhere)
{
    const QDateTime t = hoursAfter(now, -10);
    QJsonArray evidence { correction(1, QString::fromUtf8("改名"), QStringLiteral("a -> b")) };
    insertBlock({ .id = uuid('B', 1), .project = p, .start = t, .end = hoursAfter(t, 1), .secondary = q,
        .fraction = 0.3, .evidence = evidence });
    insertBlock({ .id = uuid('B', 2), .project = q, .start = t, .end = hoursAfter(t, 1), .secondary = p,
        .fraction = 0.4 });
    // The same project twice: the block ends with no project at all.
    insertBlock({ .id = uuid('B', 3), .project = p, .start = t, .end = hoursAfter(t, 1), .secondary = p,
        .fraction = 0.5 });
    // A secondary without a project row cannot become the primary.
    insertBlock({ .id = uuid('B', 4), .project = p, .start = t, .end = hoursAfter(t, 1), .secondary = uuid('F', 9),
        .fraction = 0.5 });
    insertBlock({ .id = uuid('B', 5), .project = r, .start = t, .end = hoursAfter(t, 1), .secondary = q,
        .fraction = 0.5 });
    const QString old = "2025-01-01T00:00:00.000Z";
    db->execute("INSERT INTO focus_sessions (id, profile_id, started_at, project_id, label, sound_mode, created_at,"
                " updated_at) VALUES ('F1', 'local-profile', ?, ?, 'Coding', 'off', ?, ?)",
        { old, text(p), old, old });
    db->execute("INSERT INTO action_todos (id, profile_id, title, project_id, address_kind, address_key, state,"
                " created_at, updated_at, state_changed_at) VALUES ('T1', 'local-profile', 't', ?, 'day',"
                " '2025-03-05', 'open', ?, ?, ?)",
        { text(p), old, old, old });
    db->execute("INSERT INTO backlog_items (id, profile_id, title, project_id, bucket, created_at, updated_at)"
                " VALUES ('L1', 'local-profile', 'l', ?, 'someday', ?, ?)",
        { text(p), old, old });
    db->execute("INSERT INTO action_todo_recurrences (id, profile_id, title, project_id, schedule_json, starts_on,"
                " created_at, updated_at) VALUES ('R1', 'local-profile', 'habit', ?, '{\"daily\":{}}', '2025-03-01',"
                " ?, ?)",
        { text(p), old, old });
    db->execute("INSERT INTO intentions (id, profile_id, project_id, cadence, created_at, updated_at)"
                " VALUES ('I1', 'local-profile', ?, 'weekly', ?, ?)",
        { text(p), old, old });
    db->execute("INSERT INTO project_affinity_observations (id, profile_id, project_id, block_id, source,"
                " signature_json, created_at) VALUES ('O1', 'local-profile', ?, 'b', 'manualSelection', '{}', ?)",
        { text(p), old });
    db->execute("INSERT INTO project_weekly_contexts (profile_id, local_week_start_key, project_id, order_position,"
                " updated_at) VALUES ('local-profile', '2025-03-03', ?, 0, ?)",
        { text(p), old });

    repository->deleteProject(p);

    EXPECT_EQ(texts("SELECT id || '|' || COALESCE(project_id, '-') || '|' || updated_at FROM time_blocks ORDER BY id"),
        (QStringList { text(uuid('B', 1)) + "|" + text(q) + "|" + at(clock), text(uuid('B', 2)) + "|" + text(q) + "|" + at(clock),
            text(uuid('B', 3)) + "|-|" + at(clock), text(uuid('B', 4)) + "|-|" + at(clock),
            text(uuid('B', 5)) + "|" + text(r) + "|" + at(t) }));
    for (int n : { 1, 2, 3, 4 }) {
        const auto metadata = storedMetadata(uuid('B', n));
        EXPECT_FALSE(metadata.secondaryProjectID.has_value()) << n;
        EXPECT_FALSE(metadata.secondaryProjectFraction.has_value()) << n;
    }
    EXPECT_EQ(storedMetadata(uuid('B', 1)).evidence.size(), 1u);
    EXPECT_EQ(storedMetadata(uuid('B', 5)).secondaryProjectID, q);
    for (const char* table : { "focus_sessions", "action_todos", "backlog_items", "action_todo_recurrences" }) {
        EXPECT_EQ(texts(QStringLiteral("SELECT COALESCE(project_id, '-') || '|' || updated_at FROM %1").arg(table)),
            QStringList { "-|" + at(clock) })
            << table;
    }
    for (const char* table : { "intentions", "project_affinity_observations", "project_weekly_contexts" })
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects WHERE id = ?", { text(p) }), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects"), 2);
}

TEST_F(ProjectCatalogStorageTest, DeletingAProjectOutsideTheCatalogDetachesItButKeepsItsRow)
{
    const QUuid plain = uuid('A', 5);
    insertProject(plain, "plain", QStringLiteral("{}"));
    insertBlock({ .id = uuid('B', 1), .project = plain, .start = now.addSecs(-600), .end = now });
    repository->deleteProject(plain);
    EXPECT_EQ(texts("SELECT COALESCE(project_id, '-') FROM time_blocks"), QStringList { "-" });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects WHERE id = ?", { text(plain) }), 1);
    EXPECT_NO_THROW(repository->deleteProject(uuid('F', 1)));
}

// A delete touches the project's references and its row, nothing of the profile.
TEST_F(ProjectCatalogStorageTest, DeleteLeavesTheProfileRowAsItWas)
{
    const QStringList before = texts("SELECT timezone || updated_at FROM profiles");
    repository->deleteProject(p);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects WHERE id = ?", { text(p) }), 0);
    EXPECT_EQ(texts("SELECT timezone || updated_at FROM profiles"), before);
}

TEST_F(ProjectCatalogStorageTest, FailedDeleteLeavesEverythingAsItWas)
{
    insertBlock({ .id = uuid('B', 1), .project = p, .start = now.addSecs(-600), .end = now, .secondary = q,
        .fraction = 0.5 });
    insertBlock({ .id = uuid('B', 2), .project = q, .start = now.addSecs(-600), .end = now,
        .metadataText = QStringLiteral("not json") });
    const QStringList before = texts("SELECT id || COALESCE(project_id, '-') || metadata_json || updated_at FROM time_blocks");

    EXPECT_THROW(repository->deleteProject(p), Json::DecodingError);
    EXPECT_EQ(texts("SELECT id || COALESCE(project_id, '-') || metadata_json || updated_at FROM time_blocks"), before);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM projects WHERE id = ?", { text(p) }), 1);
}

} // namespace

namespace {

// The loads remember what each metadata text held; a text that changed, or that no longer
// reads, must still be seen as it is now.
TEST_F(ProjectCatalogStorageTest, RememberedMetadataNeverHidesWhatARowHoldsNow)
{
    const QDateTime t = hoursAfter(currentMonday, 1);
    insertBlock({ .id = uuid('B', 1), .project = p, .start = t, .end = hoursAfter(t, 1), .secondary = q, .fraction = 0.25 });
    EXPECT_DOUBLE_EQ(detail(q).totalDuration, 900);
    EXPECT_EQ(lastActivity(q), hoursAfter(t, 1));

    db->execute("UPDATE time_blocks SET metadata_json = ? WHERE id = ?",
        { blockMetadata({ .id = uuid('B', 1), .secondary = r, .fraction = 0.5 }), text(uuid('B', 1)) });
    EXPECT_DOUBLE_EQ(detail(q).totalDuration, 0);
    EXPECT_DOUBLE_EQ(detail(r).totalDuration, 1800);
    EXPECT_FALSE(lastActivity(q).has_value());

    db->execute("UPDATE time_blocks SET metadata_json = '{\"evidence\":[]}' WHERE id = ?", { text(uuid('B', 1)) });
    EXPECT_THROW(detail(r), Json::DecodingError);
    EXPECT_THROW(repository->loadProjectCatalog(), Json::DecodingError);
}

// Enough blocks that the first load decodes them on several threads: the results are
// those of one block at a time, and one unreadable block among them still fails the load.
TEST_F(ProjectCatalogStorageTest, ManyBlocksReadAtOnceGiveTheSameResultAndTheSameFailure)
{
    double expected = 0;
    db->transaction([&] {
        for (int n = 0; n < 1500; ++n) {
            const QDateTime start = hoursAfter(currentMonday, -24.0 * 30 + n * 0.5);
            const bool shared = n % 3 == 0;
            insertBlock({ .id = uuid('B', n), .project = shared ? q : p, .start = start, .end = hoursAfter(start, 0.25),
                .secondary = shared ? std::optional(p) : std::nullopt, .fraction = shared ? std::optional(0.2) : std::nullopt,
                .title = QStringLiteral("block %1").arg(n) });
            expected += shared ? 900 * 0.2 : 900;
        }
    });
    const auto first = detail(p);
    EXPECT_NEAR(first.totalDuration, expected, 1e-6);
    EXPECT_EQ(detail(p), first);

    // Of two unreadable blocks, the earlier one's error is the one reported, as when the
    // blocks are read one after the other.
    db->execute("UPDATE time_blocks SET metadata_json = '[]' WHERE id = ?", { text(uuid('B', 1200)) });
    db->execute("UPDATE time_blocks SET metadata_json = '{\"evidence\":[]}' WHERE id = ?", { text(uuid('B', 777)) });
    const auto fresh = open();
    for (auto* reader : { fresh.get(), repository.get() }) {
        try {
            reader->loadProjectDetail(p, now, Calendar(zone));
            ADD_FAILURE() << "the detail loaded";
        } catch (const Json::DecodingError& error) {
            EXPECT_EQ(error.kind(), Json::DecodingErrorKind::keyNotFound);
        }
    }
}

} // namespace
