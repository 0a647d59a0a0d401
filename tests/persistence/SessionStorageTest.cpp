#include "RepositoryTestSupport.h"

#include <functional>

namespace {

const QDateTime from = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
const QDateTime to = QDateTime(QDate(2025, 3, 2), QTime(9, 0), Qt::UTC);

QUuid uuid(int n)
{
    return QUuid(QStringLiteral("F0000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

FocusSession manual(int n, QDateTime start, std::optional<QDateTime> end)
{
    return FocusSession(uuid(n), start, end, FocusScene::writing, SoundMode::calm, FocusDuration::m45, std::nullopt,
        0, false, std::nullopt, std::nullopt);
}

InferredFocusSession inferred(int n, QDateTime start, QDateTime end)
{
    return { uuid(n), start, end, std::nullopt };
}

class SessionStorageTest : public RepositoryTest {
protected:
    std::unique_ptr<SQLiteZedeRiviRepository> repository = open();

    QJsonObject storedMetadata(int n)
    {
        return Json::parse(texts("SELECT metadata_json FROM focus_sessions WHERE id = ?", { Json::uuidText(uuid(n)) })
                               .value(0)
                               .toUtf8())
            .toObject();
    }
};

TEST_F(SessionStorageTest, ManualSessionRoundTripsAndKeepsItsFirstCreationTime)
{
    FocusSession session(uuid(1), from.addMSecs(250), std::nullopt, FocusScene::reading, SoundMode::deep,
        FocusDuration::m25, from.addSecs(600), 42.5, true, QStringLiteral("写完第三章"), uuid(99));
    repository->saveFocusSession(session);
    EXPECT_EQ(storedMetadata(1).keys(),
        (QStringList { "accumulatedPausedDuration", "intention", "isMuted", "pausedAt", "plannedDuration", "projectID",
            "scene" }));
    clock = clock.addSecs(60);
    session.endedAt = from.addSecs(1800);
    repository->saveFocusSession(session);

    const auto loaded = repository->loadFocusSessions(from, to);
    ASSERT_EQ(loaded.size(), 1u);
    ASSERT_NE(loaded[0].manualSession(), nullptr);
    EXPECT_EQ(*loaded[0].manualSession(), session);
    EXPECT_EQ(texts("SELECT created_at || ' ' || updated_at || ' ' || source || ' ' || quote(project_id)"
                    " FROM focus_sessions"),
        QStringList { "2025-03-01T08:15:30.123Z 2025-03-01T08:16:30.123Z manual NULL" });
}

TEST_F(SessionStorageTest, PlainManualSessionStoresOnlyItsFourSettings)
{
    repository->saveFocusSession(manual(1, from, std::nullopt));
    EXPECT_EQ(storedMetadata(1).keys(), (QStringList { "accumulatedPausedDuration", "isMuted", "plannedDuration", "scene" }));
}

TEST_F(SessionStorageTest, RowsReadWithTheirFallbacks)
{
    auto db = raw();
    repository->saveFocusSession(manual(1, from, std::nullopt));
    repository->saveFocusSession(manual(2, from.addSecs(10), std::nullopt));
    repository->saveFocusSession(manual(3, from.addSecs(20), from.addSecs(30)));
    repository->saveFocusSession(manual(4, from.addSecs(40), std::nullopt));
    db->execute("UPDATE focus_sessions SET metadata_json = '{}', sound_mode = 'loud' WHERE id = ?",
        { Json::uuidText(uuid(1)) });
    db->execute("UPDATE focus_sessions SET metadata_json = '{}', source = 'automatic' WHERE id = ?", { Json::uuidText(uuid(2)) });
    db->execute("UPDATE focus_sessions SET source = 'Inferred' WHERE id = ?", { Json::uuidText(uuid(3)) });
    db->execute("UPDATE focus_sessions SET source = 'inferred' WHERE id = ?", { Json::uuidText(uuid(4)) });

    const auto loaded = repository->loadFocusSessions(from, to);
    ASSERT_EQ(loaded.size(), 3u); // the open inferred row is left out
    const FocusSession expectedDefaults(uuid(1), from, std::nullopt, FocusScene::develop, SoundMode::silent,
        FocusDuration::open, std::nullopt, 0, false, std::nullopt, std::nullopt);
    EXPECT_EQ(*loaded[0].manualSession(), expectedDefaults);
    ASSERT_NE(loaded[1].manualSession(), nullptr);
    EXPECT_EQ(loaded[1].manualSession()->scene, FocusScene::develop);
    EXPECT_EQ(loaded[1].manualSession()->sound, SoundMode::calm);
    ASSERT_NE(loaded[2].manualSession(), nullptr); // letter case matters
}

TEST_F(SessionStorageTest, OverlapRuleOfTheFocusLoad)
{
    repository->saveFocusSession(manual(1, from.addSecs(-60), from));
    repository->saveFocusSession(manual(2, to, to.addSecs(60)));
    repository->saveFocusSession(manual(3, from.addDays(-3), std::nullopt));
    repository->saveFocusSession(manual(4, from.addSecs(-60), from.addSecs(1)));
    const auto loaded = repository->loadFocusSessions(from, to);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].id(), uuid(3));
    EXPECT_EQ(loaded[1].id(), uuid(4));
}

TEST_F(SessionStorageTest, ReplacingInferredSessionsLeavesManualOnesAndRollsBackWhole)
{
    FocusInferenceEvidenceSnapshot evidence;
    evidence.observationDuration = 900;
    evidence.eligibleShare = 0.8;
    evidence.apps = { { QStringLiteral("Terminal"), 720 } };
    InferredFocusSession withEvidence = inferred(10, from.addSecs(3600), from.addSecs(7200));
    withEvidence.evidence = evidence;
    repository->saveFocusSession(manual(1, from.addSecs(60), from.addSecs(120)));
    repository->replaceInferredFocusSessions({ withEvidence, inferred(11, from.addSecs(8000), from.addSecs(9000)) },
        from, to);
    EXPECT_EQ(storedMetadata(11), QJsonObject());
    auto loaded = repository->loadFocusSessions(from, to);
    ASSERT_EQ(loaded.size(), 3u);
    ASSERT_NE(loaded[1].inferredSession(), nullptr);
    EXPECT_EQ(*loaded[1].inferredSession(), withEvidence);
    EXPECT_FALSE(loaded[2].inferredSession()->evidence.has_value());

    // A new session whose id belongs to a manual row fails and keeps the old inferred rows.
    EXPECT_THROW(repository->replaceInferredFocusSessions({ inferred(1, from, from.addSecs(5)) }, from, to),
        PersistenceError);
    EXPECT_EQ(repository->loadFocusSessions(from, to).size(), 3u);

    repository->replaceInferredFocusSessions({}, from, to);
    loaded = repository->loadFocusSessions(from, to);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NE(loaded[0].manualSession(), nullptr);
}

TEST_F(SessionStorageTest, UnreadableMetadataFailsTheWholeLoad)
{
    repository->saveFocusSession(manual(1, from, std::nullopt));
    raw()->execute(R"(UPDATE focus_sessions SET metadata_json = '{"scene":"coding"}')");
    EXPECT_THROW(repository->loadFocusSessions(from, to), Json::DecodingError);
    raw()->execute("UPDATE focus_sessions SET metadata_json = '{}', started_at = '2025-03-01 10:00:00'");
    EXPECT_EQ(expectPersistenceError([&] { repository->loadFocusSessions(from, to); }).errorDescription(),
        "Invalid stored date: 2025-03-01 10:00:00");
}

TEST_F(SessionStorageTest, BreaksRoundTripSkipEmptyOnesAndKeepUnlistedOnes)
{
    BreakSession automatic { uuid(1), from.addSecs(60), from.addSecs(360), BreakSessionSource::automatic, uuid(7),
        uuid(8) };
    BreakSession manualBreak { uuid(2), from.addSecs(400), from.addSecs(700), BreakSessionSource::manual, {}, {} };
    BreakSession empty { uuid(3), from.addSecs(800), from.addSecs(800), BreakSessionSource::manual, {}, {} };
    repository->saveBreakSessions({ automatic, manualBreak, empty });
    EXPECT_EQ(repository->loadBreakSessions(from, to), (std::vector { automatic, manualBreak }));
    EXPECT_EQ(texts("SELECT metadata_json FROM break_sessions WHERE id = ?", { Json::uuidText(uuid(2)) }),
        QStringList { "{}" });

    repository->saveBreakSessions({ automatic });
    EXPECT_EQ(repository->loadBreakSessions(from, to).size(), 2u);
    raw()->execute("UPDATE break_sessions SET source = 'Manual'");
    for (const auto& session : repository->loadBreakSessions(from, to))
        EXPECT_EQ(session.source, BreakSessionSource::automatic);
    EXPECT_TRUE(repository->loadBreakSessions(from.addSecs(700), to).empty());
}

TEST_F(SessionStorageTest, SettingsRowsOverrideTheDefaults)
{
    const FocusInferenceConfiguration defaults { 15, 0.75 };
    EXPECT_EQ(repository->loadFocusInferenceConfiguration(defaults), defaults);
    EXPECT_TRUE(repository->loadAutomaticBreakDetectionConfiguration({ true }).isEnabled);

    repository->saveFocusSession(manual(1, from, std::nullopt)); // writes the profile row
    auto db = raw();
    db->execute("INSERT INTO settings VALUES ('local-profile', 'automatic_focus_inference',"
                " '{\"minimumObservationMinutes\":20,\"minimumEligibleShare\":0.6}', 't')");
    db->execute("INSERT INTO settings VALUES ('local-profile', 'automatic_break_detection', '{\"isEnabled\":false}', 't')");
    EXPECT_EQ(repository->loadFocusInferenceConfiguration(defaults), (FocusInferenceConfiguration { 20, 0.6 }));
    EXPECT_FALSE(repository->loadAutomaticBreakDetectionConfiguration({ true }).isEnabled);

    db->execute("UPDATE settings SET value_json = '{\"minimumObservationMinutes\":20}' WHERE key = 'automatic_focus_inference'");
    EXPECT_THROW(repository->loadFocusInferenceConfiguration(defaults), Json::DecodingError);
}

} // namespace

namespace {

TEST_F(SessionStorageTest, ReadOnlyRepositoryRefusesWritesWithSQLitesErrorAndReads)
{
    repository->saveFocusSession(manual(1, from, from.addSecs(60)));
    auto readOnly = openReadOnly();
    const std::vector<std::function<void()>> writes {
        [&] { readOnly->saveFocusSession(manual(2, from, std::nullopt)); },
        [&] { readOnly->replaceInferredFocusSessions({}, from, to); },
        [&] {
            readOnly->saveBreakSessions(
                { { uuid(3), from, from.addSecs(300), BreakSessionSource::manual, std::nullopt, std::nullopt } });
        },
    };
    for (const auto& write : writes)
        EXPECT_EQ(expectPersistenceError(write).errorDescription(), "attempt to write a readonly database");
    EXPECT_EQ(readOnly->loadFocusSessions(from, to).size(), 1u);
}

} // namespace
