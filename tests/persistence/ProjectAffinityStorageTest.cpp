#include "RawRowSupport.h"

namespace {

using Source = ProjectAffinityObservationSource;

class ProjectAffinityStorageTest : public RawRowTest {
protected:
    const QUuid p = uuid('A', 1);
    const QUuid q = uuid('A', 2);
    const QUuid blockB = uuid('B', 1);
    const QUuid blockC = uuid('B', 2);
    int next = 0;

    void SetUp() override
    {
        RawRowTest::SetUp();
        insertProject(p, "P", "{}");
        insertProject(q, "Q", "{}");
    }

    static ProjectAffinitySignature signature(double weight = 0.5)
    {
        ProjectAffinitySignature s;
        s.titleSubjects = { { QStringLiteral("code | pallamo"), weight }, { QStringLiteral("terminal"), 0.25 } };
        s.evidenceVersion = 2;
        s.observedDuration = 1200;
        return s;
    }

    static QString encodeSignature() { return QString::fromUtf8(Json::write(signature().toJson())); }

    ProjectAffinityObservation observation(const QUuid& project, const QUuid& block, Source source)
    {
        ++next;
        return { uuid('E', next), project, block, source, signature(),
            QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC).addSecs(next * 60).addMSecs(5) };
    }

    void save(const ProjectAffinityObservation& o, std::int64_t generation = 0)
    {
        repository->saveProjectAffinityObservation(o, generation);
    }

    QStringList stored()
    {
        QStringList rows;
        for (const auto& o : repository->loadProjectAffinityObservations(500)) {
            rows << QStringLiteral("%1 %2 %3")
                        .arg(o.projectID == p ? "P" : "Q", o.blockID == blockB ? "B" : "C",
                            o.source == Source::manualSelection ? "choice" : "rejection");
        }
        return rows;
    }

    void storeConfiguration(int enabled, int generation, int reset = 7)
    {
        db->execute("INSERT INTO project_learning_configuration (profile_id, enabled, generation, reset_generation)"
                    " VALUES ('local-profile', ?, ?, ?)",
            { enabled, generation, reset });
    }
};

TEST_F(ProjectAffinityStorageTest, WithoutARowLearningIsOnAtGenerationZeroAndNothingIsWritten)
{
    EXPECT_EQ(repository->loadProjectLearningConfiguration(), (ProjectLearningConfiguration { true, 0, 0 }));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_learning_configuration"), 0);
}

TEST_F(ProjectAffinityStorageTest, ASwitchedOffConfigurationIsSwitchedOnUnderTheNextGeneration)
{
    storeConfiguration(0, 4);
    const auto readOnly = openReadOnly();
    EXPECT_EQ(expectPersistenceError([&] { readOnly->loadProjectLearningConfiguration(); }),
        PersistenceError::sqlite("Project learning upgrade requires writable storage."));

    EXPECT_EQ(repository->loadProjectLearningConfiguration(), (ProjectLearningConfiguration { true, 5, 7 }));
    EXPECT_EQ(repository->loadProjectLearningConfiguration(), (ProjectLearningConfiguration { true, 5, 7 }));
    EXPECT_EQ(texts("SELECT enabled || ' ' || generation || ' ' || reset_generation FROM project_learning_configuration"),
        QStringList { "1 5 7" });
    EXPECT_EQ(readOnly->loadProjectLearningConfiguration(), (ProjectLearningConfiguration { true, 5, 7 }));
}

TEST_F(ProjectAffinityStorageTest, ADecisionUnderAnotherGenerationOrWithLearningOffIsRefused)
{
    const PersistenceError refused = PersistenceError::sqlite("Project learning decision is disabled or obsolete.");
    EXPECT_EQ(expectPersistenceError([&] { save(observation(p, blockB, Source::manualSelection), 1); }), refused);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_affinity_observations"), 0);

    // The switch-on inside the refused save is rolled back with it.
    storeConfiguration(0, 3);
    EXPECT_EQ(expectPersistenceError([&] { save(observation(p, blockB, Source::manualSelection), 3); }), refused);
    EXPECT_EQ(texts("SELECT enabled || ' ' || generation FROM project_learning_configuration"), QStringList { "0 3" });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_affinity_observations"), 0);

    save(observation(p, blockB, Source::manualSelection), 4);
    EXPECT_EQ(stored(), QStringList { "P B choice" });
}

TEST_F(ProjectAffinityStorageTest, ANewDecisionReplacesWhatItSupersedesForTheSameBlock)
{
    save(observation(q, blockB, Source::recommendationRejection));
    save(observation(p, blockC, Source::manualSelection));
    save(observation(p, blockB, Source::recommendationRejection));
    // A choice of P removes the rejection of P, keeps the rejection of Q.
    save(observation(p, blockB, Source::manualSelection));
    EXPECT_EQ(stored(), (QStringList { "P B choice", "P C choice", "Q B rejection" }));

    // A choice of Q replaces the choice of P and the earlier rejection of Q.
    save(observation(q, blockB, Source::manualSelection));
    EXPECT_EQ(stored(), (QStringList { "Q B choice", "P C choice" }));

    // Rejecting Q now removes that choice; rejections of different projects accumulate.
    save(observation(q, blockB, Source::recommendationRejection));
    save(observation(p, blockB, Source::recommendationRejection));
    EXPECT_EQ(stored(), (QStringList { "P B rejection", "Q B rejection", "P C choice" }));
}

TEST_F(ProjectAffinityStorageTest, ObservationsRoundTripAndTheSameIdentityKeepsOneRowWithTheLastValues)
{
    auto first = observation(p, blockB, Source::recommendationRejection);
    save(first);
    const auto loaded = repository->loadProjectAffinityObservations(10);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], first);

    auto second = first;
    second.projectID = q;
    second.signature = signature(0.75);
    second.createdAt = first.createdAt.addSecs(30);
    second.blockID = blockC; // the block of a stored observation stays
    save(second);
    second.blockID = blockB;
    EXPECT_EQ(repository->loadProjectAffinityObservations(10), std::vector { second });
}

TEST_F(ProjectAffinityStorageTest, TheNewest500AreKeptByCreationTimeNotByInsertOrder)
{
    // Created in reverse: the first insert is the newest.
    db->transaction([&] {
        for (int i = 0; i < 500; ++i) {
            db->execute("INSERT INTO project_affinity_observations (id, profile_id, project_id, block_id, source,"
                        " signature_json, created_at) VALUES (?, 'local-profile', ?, ?, 'manualSelection', ?, ?)",
                { text(uuid('D', i)), text(p), text(uuid('C', i)), encodeSignature(),
                    at(QDateTime(QDate(2025, 2, 1), QTime(0, 0), Qt::UTC).addSecs((1000 - i) * 60)) });
        }
    });
    save(observation(q, blockB, Source::manualSelection));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_affinity_observations"), 500);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM project_affinity_observations WHERE id = ?", { text(uuid('D', 499)) }), 0);
    EXPECT_EQ(repository->loadProjectAffinityObservations(1).front().id, uuid('E', 1));
}

TEST_F(ProjectAffinityStorageTest, AnObservationOfAnUnstoredProjectFailsAndLeavesTheTableAlone)
{
    save(observation(p, blockB, Source::manualSelection));
    const auto error = expectPersistenceError([&] { save(observation(uuid('F', 1), blockB, Source::manualSelection)); });
    EXPECT_EQ(error.kind(), PersistenceError::Kind::sqlite);
    EXPECT_EQ(stored(), QStringList { "P B choice" });
}

TEST_F(ProjectAffinityStorageTest, LoadSkipsIncompleteRowsButFailsOnAnUnreadableSignatureOrTime)
{
    save(observation(p, blockB, Source::manualSelection));
    const auto insert = [&](const QString& id, const QString& block, const QString& source, const QString& json,
                            const QString& created) {
        db->execute("INSERT INTO project_affinity_observations (id, profile_id, project_id, block_id, source,"
                    " signature_json, created_at) VALUES (?, 'local-profile', ?, ?, ?, ?, ?)",
            { id, text(p), block, source, json, created });
    };
    insert("not-a-uuid", text(blockC), "manualSelection", encodeSignature(), "2025-03-02T00:00:00.000Z");
    insert(text(uuid('D', 1)), "block", "manualSelection", encodeSignature(), "2025-03-02T00:00:00.000Z");
    insert(text(uuid('D', 2)), text(blockC), "autoSelection", encodeSignature(), "2025-03-02T00:00:00.000Z");
    EXPECT_EQ(repository->loadProjectAffinityObservations(500).size(), 1u);
    EXPECT_TRUE(repository->loadProjectAffinityObservations(0).empty());
    EXPECT_TRUE(repository->loadProjectAffinityObservations(-1).empty());

    insert(text(uuid('D', 3)), text(blockC), "manualSelection", "{\"apps\":[],\"titleSubjects\":[]}",
        "2025-03-02T00:00:00.000Z");
    EXPECT_THROW(repository->loadProjectAffinityObservations(500), Json::DecodingError);
    db->execute("UPDATE project_affinity_observations SET signature_json = ?, created_at = 'March' WHERE id = ?",
        { encodeSignature(), text(uuid('D', 3)) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadProjectAffinityObservations(500); }),
        PersistenceError::invalidDate("March"));
    db->execute("UPDATE project_affinity_observations SET signature_json = CAST(X'7B22FF227D' AS TEXT),"
                " created_at = '2025-03-02T00:00:00.000Z' WHERE id = ?",
        { text(uuid('D', 3)) });
    EXPECT_EQ(expectPersistenceError([&] { repository->loadProjectAffinityObservations(500); }),
        PersistenceError::invalidMetadata("Metadata is not UTF-8."));
}

TEST_F(ProjectAffinityStorageTest, ReadOnlyRepositoryRefusesToSave)
{
    const auto readOnly = openReadOnly();
    EXPECT_EQ(expectPersistenceError([&] {
        readOnly->saveProjectAffinityObservation(observation(p, blockB, Source::manualSelection), 0);
    }),
        PersistenceError::sqlite("Read-only repository cannot save Project affinity observations."));
}

} // namespace
