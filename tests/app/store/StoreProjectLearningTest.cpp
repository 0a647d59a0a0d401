#include "../timeline/StoreFixture.h"
#include "app/recommendation/ProjectLearningStore.h"

#include "support/ManualLearningExecutor.h"
#include "app/recommendation/ProjectLearningWorkers.h"
#include "persistence/LocalSQLiteDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Review::at;

// A store over a real database whose learning workers run only when the test steps them.
class StoreLearning : public StoreOnDisk {
protected:
    std::shared_ptr<ManualLearningExecutor> learning = std::make_shared<ManualLearningExecutor>();
    std::shared_ptr<ManualLearningExecutor> traces = std::make_shared<ManualLearningExecutor>();
    Theme atlas;
    Theme harbor;

    StoreLearning()
    {
        adjustEnvironment = [this](AppStore::Environment& env) {
            env.learningExecutor = learning;
            env.learningTraceExecutor = traces;
        };
    }

    QString learningFolder(const QString& name = {}) const
    {
        const QString base = folder.filePath(QStringLiteral("learning"));
        return name.isEmpty() ? base : base + QLatin1Char('/') + name;
    }

    // Waits until `count` preparations have reached the learner.
    bool waitForPreparation(int count)
    {
        QElapsedTimer waited;
        waited.start();
        while (store->projectLearning().projectLearningPreparationRunCount() < count && waited.elapsed() < 30000) {
            QCoreApplication::processEvents();
            QThread::msleep(5);
        }
        return store->projectLearning().projectLearningPreparationRunCount() == count;
    }

    // Runs the queued learning work and the results it hands back until nothing moves.
    void settle()
    {
        for (int idle = 0; idle < 3;) {
            QCoreApplication::processEvents();
            const std::size_t ran = learning->runAll() + traces->runAll();
            idle = ran ? 0 : idle + 1;
        }
    }

    // Blocks of half an hour, each over one editor window with the given title.
    struct Spec {
        QString name;
        int hour;
        QString title;
        TimeBlockState state = TimeBlockState::needsConfirmation;
    };

    void startDay(const std::vector<Spec>& blocks)
    {
        for (const Spec& b : blocks)
            appendEvent(b.name, at(b.hour, 0), at(b.hour, 30), QStringLiteral("Editor"), b.title);
        clock = at(15, 0);
        start();
        restoreDay(blocks);
    }

    void restoreDay(const std::vector<Spec>& blocks)
    {
        atlas = *store->timeline().createProject(QStringLiteral("Atlas"), ThemeColorToken::lime);
        harbor = *store->timeline().createProject(QStringLiteral("Harbor"), ThemeColorToken::plum);
        std::vector<TimeBlock> shownBlocks;
        for (const Spec& b : blocks)
            shownBlocks.push_back(Review::Block(b.name, at(b.hour, 0), at(b.hour, 30), b.state));
        auto flow = Review::day(shownBlocks, clock);
        flow.themes = store->timeline().todayFlow().themes;
        store->timeline().setTodayFlow(flow);
        settle();
    }

    TimeBlock block(const QString& name) const { return *shown(Review::id(name)); }

    // The request the inspector builds for a block.
    ProjectSemanticRequest request(const QString& name) const
    {
        const TimeBlock b = block(name);
        ProjectSemanticRequest r;
        r.blockID = b.id;
        r.currentTheme = b.theme;
        r.signature = store->projectLearning().projectAffinitySignature(b);
        r.projects = store->timeline().todayFlow().themes;
        r.history = store->projectLearning().projectAffinityObservations();
        r.configuration = store->projectLearning().projectLearningConfiguration();
        r.learningAvailable = store->projectLearning().canUseProjectLearning();
        return r;
    }

    struct Answer {
        bool answered = false;
        std::optional<ProjectRecommendationObservation> observation;
    };
    std::shared_ptr<Answer> ask(const ProjectSemanticRequest& r)
    {
        auto answer = std::make_shared<Answer>();
        store->projectLearning().projectRecommendationObservation(r, [answer](std::optional<ProjectRecommendationObservation> o) {
            answer->answered = true;
            answer->observation = std::move(o);
        });
        return answer;
    }

    void choose(const QString& name, const Theme& project)
    {
        clock = clock.addSecs(60);
        store->timeline().updateBlockProjectAllocation(Review::id(name), project.id, std::nullopt, 1.0);
        settle();
    }

    std::vector<ProjectAffinityObservation> stored() { return openRepository()->loadProjectAffinityObservations(1000); }

    QStringList traceFiles() const
    {
        return QDir(learningFolder(QStringLiteral("ProjectRecommendationTraces")))
            .entryList({ QStringLiteral("*.json") }, QDir::Files);
    }
    QJsonObject traceFile() const
    {
        const QStringList files = traceFiles();
        if (files.size() != 1)
            return {};
        QFile file(learningFolder(QStringLiteral("ProjectRecommendationTraces/")) + files.front());
        file.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    static void plant(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

const QString notes = QStringLiteral("release notes draft for the spring launch");
const QString invoice = QStringLiteral("quarterly tax invoice spreadsheet");

TEST_F(StoreLearning, TwoChoicesOfAProjectPrefillItForASimilarBlockWithAnEvaluationPairAndACachedAnswer)
{
    startDay({ { "one", 9, notes }, { "two", 10, notes }, { "three", 11, notes }, { "four", 12, invoice },
        { "kept", 13, notes, TimeBlockState::confirmed } });
    EXPECT_TRUE(store->projectLearning().canUseProjectLearning());
    EXPECT_TRUE(store->projectLearning().projectRecommendations(block("three")).empty())
        << "no history and no project named in the titles: nothing";

    choose("one", atlas);
    choose("two", atlas);
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 2u);
    EXPECT_EQ(stored(), store->projectLearning().projectAffinityObservations());
    EXPECT_TRUE(store->projectLearning().projectRecommendations(block("three")).empty()) << "the semantic answer is awaited";

    clock = clock.addSecs(60);
    const auto answer = ask(request("three"));
    settle();
    ASSERT_TRUE(answer->answered);
    ASSERT_TRUE(answer->observation);
    const auto& decision = answer->observation->decision;
    ASSERT_FALSE(decision.recommendations.empty());
    EXPECT_EQ(decision.recommendations.front().projectID, atlas.id);
    EXPECT_EQ(decision.recommendations.front().tier, ProjectAffinityRecommendationTier::prefill);
    const auto& trace = answer->observation->trace;
    EXPECT_EQ(trace.presentation, ProjectRecommendationTrace::Presentation::prefill);
    EXPECT_EQ(trace.learningGeneration, std::optional<std::int64_t>(0));
    EXPECT_TRUE(std::any_of(trace.candidates.begin(), trace.candidates.end(),
        [&](const ProjectEvidenceAssessment& c) { return c.projectID == atlas.id && c.nearestPositiveCaseID; }));
    ASSERT_TRUE(trace.evaluationPair);
    EXPECT_EQ(trace.evaluationPair->version,
        QStringLiteral("evaluation-1|project-semantic-cases-3.0|evidence-2|encoding-1|apple-sentence:en:1:256"));
    EXPECT_EQ(trace.evaluationPair->personal, (ProjectEvaluationPrediction { atlas.id, true }));
    EXPECT_EQ(trace.evaluationPair->withoutHistory.projectID, std::nullopt);
    EXPECT_EQ(trace.evaluationPair->availability, QStringLiteral("available"));
    EXPECT_EQ(trace.evaluationPair->blockEnd, at(11, 30));
    EXPECT_EQ(trace.evaluationPair->cutoff, clock);
    EXPECT_EQ(trace.evaluationPair->sourceFingerprint, ProjectEvaluationPair::fingerprint(request("three").signature));

    // The drawing path now reads the cached answer, and an equal request is answered from it.
    EXPECT_EQ(store->projectLearning().projectRecommendations(block("three")), decision.recommendations);
    const auto again = ask(request("three"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    learning->runAll();
    QCoreApplication::processEvents();
    ASSERT_TRUE(again->observation);
    EXPECT_EQ(again->observation->trace.id, trace.id) << "answered from the cache, not assessed again";

    // Another block's completed assessment replaces the cache; a block with a project or one
    // already reviewed gets no pair.
    const auto other = ask(request("kept"));
    settle();
    ASSERT_TRUE(other->observation);
    EXPECT_FALSE(other->observation->trace.evaluationPair) << "a confirmed block";
    EXPECT_EQ(store->projectLearning().semanticRecommendations().size(), 1u);
    EXPECT_TRUE(store->projectLearning().semanticRecommendations().count(Review::id("kept")));
    EXPECT_TRUE(store->projectLearning().projectRecommendations(block("three")).empty());
    const auto own = ask(request("one"));
    settle();
    ASSERT_TRUE(own->observation);
    EXPECT_FALSE(own->observation->trace.evaluationPair) << "a block with a project";

    // A cached answer under another configuration is not used.
    const auto kept = ask(request("kept"));
    settle();
    store->projectLearning().setProjectLearningConfiguration({ true, 1, 0 });
    EXPECT_TRUE(store->projectLearning().projectRecommendations(block("kept")).empty());
}

TEST_F(StoreLearning, WithoutHistoryTheDrawingPathAnswersFromTheBlocksOwnEvidence)
{
    startDay({ { "named", 9, QStringLiteral("Atlas budget review") } });
    const auto recommendations = store->projectLearning().projectRecommendations(block("named"));
    ASSERT_EQ(recommendations.size(), 1u);
    EXPECT_EQ(recommendations.front().projectID, atlas.id);
    EXPECT_EQ(recommendations.front().tier, ProjectAffinityRecommendationTier::prefill);
    EXPECT_EQ(learning->pendingCount(), 0u) << "the drawing path never asks the learner";
}

TEST_F(StoreLearning, AnAssessmentWhoseInputsChangedMeanwhileIsDropped)
{
    startDay({ { "one", 9, notes }, { "two", 10, notes } });
    choose("one", atlas);
    const auto answer = ask(request("two"));
    QCoreApplication::processEvents(); // the first step queues the configuration
    ASSERT_EQ(learning->runAll(), 1u);
    QCoreApplication::processEvents(); // which queues the assessment
    choose("one", harbor);             // the history changes while the learner works
    settle();
    ASSERT_TRUE(answer->answered);
    EXPECT_FALSE(answer->observation);
    EXPECT_TRUE(store->projectLearning().semanticRecommendations().empty());
}

TEST_F(StoreLearning, AFailedCacheResetStopsLearningOnlyWhileTheRequestIsStillCurrent)
{
    struct Case {
        const char* name;
        bool configurationChanges;
        bool expectsIssue;
    };
    for (const Case c : { Case { "current", false, true }, Case { "configuration changed", true, false } }) {
        SCOPED_TRACE(c.name);
        learning = std::make_shared<ManualLearningExecutor>();
        traces = std::make_shared<ManualLearningExecutor>();
        plant(learningFolder(QStringLiteral("ProjectSemanticCache/reset-epoch")), "not a number");
        if (!store) {
            startDay({ { "one", 9, notes } });
        } else {
            store.reset();
            start();
            restoreDay({ { "one", 9, notes } });
        }
        const auto r = request("one");
        const auto answer = ask(r);
        QCoreApplication::processEvents();
        if (c.configurationChanges)
            store->projectLearning().setProjectLearningConfiguration({ true, 3, 0 });
        settle();
        EXPECT_TRUE(answer->answered);
        EXPECT_FALSE(answer->observation);
        EXPECT_EQ(store->projectLearning().projectLearningIssue(),
            c.expectsIssue ? std::optional<QString>(QStringLiteral("学习缓存清理未完成，请重试。")) : std::nullopt);
        EXPECT_EQ(store->projectLearning().canUseProjectLearning(), !c.expectsIssue);
        QFile::remove(learningFolder(QStringLiteral("ProjectSemanticCache/reset-epoch")));
    }
}

TEST_F(StoreLearning, RecordedChoicesKeepMemoryEqualToStorage)
{
    startDay({ { "one", 9, notes } });
    using Source = ProjectAffinityObservationSource;
    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<std::pair<Source, QUuid>> expected; // newest first
    };
    const TimeBlock one = block("one");
    const std::vector<Step> steps {
        { "select Atlas", [&] { store->projectLearning().recordProjectAffinitySelection(atlas.id, one); },
            { { Source::manualSelection, atlas.id } } },
        { "select Atlas again", [&] { store->projectLearning().recordProjectAffinitySelection(atlas.id, one); },
            { { Source::manualSelection, atlas.id } } },
        { "reject Harbor", [&] { store->projectLearning().recordProjectAffinityRejection(harbor.id, one); },
            { { Source::recommendationRejection, harbor.id }, { Source::manualSelection, atlas.id } } },
        { "select Harbor", [&] { store->projectLearning().recordProjectAffinitySelection(harbor.id, one); },
            { { Source::manualSelection, harbor.id } } },
        { "reject Atlas", [&] { store->projectLearning().recordProjectAffinityRejection(atlas.id, one); },
            { { Source::recommendationRejection, atlas.id }, { Source::manualSelection, harbor.id } } },
        { "reject Harbor after choosing it", [&] { store->projectLearning().recordProjectAffinityRejection(harbor.id, one); },
            { { Source::recommendationRejection, harbor.id }, { Source::recommendationRejection, atlas.id } } },
        { "select Atlas, then clear", [&] {
             store->projectLearning().recordProjectAffinitySelection(atlas.id, one);
             clock = clock.addSecs(1);
             store->projectLearning().recordProjectAffinityClearing(one);
         },
            { { Source::recommendationRejection, atlas.id }, { Source::recommendationRejection, harbor.id } } },
        { "clear without a choice", [&] { store->projectLearning().recordProjectAffinityClearing(one); },
            { { Source::recommendationRejection, atlas.id }, { Source::recommendationRejection, harbor.id } } },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clock = clock.addSecs(1);
        const QDateTime before = clock;
        step.act();
        settle();
        std::vector<std::pair<Source, QUuid>> shownList;
        for (const ProjectAffinityObservation& o : store->projectLearning().projectAffinityObservations())
            shownList.emplace_back(o.source, o.projectID);
        EXPECT_EQ(shownList, step.expected);
        EXPECT_EQ(stored(), store->projectLearning().projectAffinityObservations());
        EXPECT_GE(store->projectLearning().projectAffinityObservations().front().createdAt, before.addSecs(-2));
        EXPECT_TRUE(store->persistenceState().isActive());
    }
    // The clearing's rejection carries the evidence of the choice, whatever the block shows now.
    EXPECT_EQ(store->projectLearning().projectAffinityObservations().front().signature.evidenceVersion, 2);
}

TEST_F(StoreLearning, ChoicesThatCannotBeLearnedFromWriteNothingAndFailuresLeaveTheListAlone)
{
    startDay({ { "one", 9, notes } });
    // A block without evidence: nothing written, but its evaluation label is still queued.
    TimeBlock empty = Review::Block(QStringLiteral("empty"), at(20, 0), at(20, 30));
    store->projectLearning().recordProjectAffinitySelection(atlas.id, empty);
    EXPECT_TRUE(store->projectLearning().projectAffinityObservations().empty());
    EXPECT_EQ(traces->pendingCount(), 1u) << "the evaluation decision waits for the trace store";
    settle();

    // Another writer advanced the learning generation.
    store->projectLearning().recordProjectAffinitySelection(atlas.id, block("one"));
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 1u);
    {
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral("INSERT OR REPLACE INTO project_learning_configuration"
                                       " (profile_id, enabled, generation, reset_generation)"
                                       " SELECT id, 1, 7, 0 FROM profiles;"));
    }
    const auto before = store->projectLearning().projectAffinityObservations();
    store->projectLearning().recordProjectAffinityRejection(harbor.id, block("one"));
    EXPECT_EQ(store->projectLearning().projectAffinityObservations(), before);
    EXPECT_TRUE(store->persistenceState().isSaveFailed());
    EXPECT_EQ(store->persistenceState().message, QStringLiteral("Project learning decision is disabled or obsolete."));
}

TEST_F(StoreLearning, TheFiveHundredAndFirstObservationDropsTheOldest)
{
    startDay({ { "one", 9, notes } });
    store->projectLearning().recordProjectAffinitySelection(atlas.id, block("one"));
    {
        // 500 older choices of other blocks, with the same signature text.
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, nullptr);
        db.executeBatch(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
            " INSERT INTO project_affinity_observations"
            " (id, profile_id, project_id, block_id, source, signature_json, created_at)"
            " SELECT printf('00000000-0000-4000-8000-%012d', i), o.profile_id, o.project_id,"
            " printf('10000000-0000-4000-8000-%012d', i), 'manualSelection', o.signature_json,"
            " strftime('%Y-%m-%dT%H:%M:%fZ', '2025-03-01', '+' || i || ' minutes')"
            " FROM n, (SELECT * FROM project_affinity_observations LIMIT 1) AS o;"
            " DELETE FROM project_affinity_observations WHERE block_id NOT LIKE '10000000-%';"));
    }
    store.reset();
    start();
    restoreDay({ { "one", 9, notes } });
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 500u);
    const QUuid oldest = store->projectLearning().projectAffinityObservations().back().id;
    store->projectLearning().recordProjectAffinitySelection(atlas.id, block("one"));
    ASSERT_EQ(store->projectLearning().projectAffinityObservations().size(), 500u);
    EXPECT_EQ(store->projectLearning().projectAffinityObservations().front().blockID, Review::id("one"));
    EXPECT_NE(store->projectLearning().projectAffinityObservations().back().id, oldest);
    const auto kept = stored();
    ASSERT_EQ(kept.size(), 500u);
    EXPECT_EQ(kept, store->projectLearning().projectAffinityObservations());
}

TEST_F(StoreLearning, ABurstOfHistoryChangesPreparesTheLearnerOnceWithTheLastList)
{
    startDay({ { "one", 9, notes }, { "two", 10, invoice }, { "three", 11, QStringLiteral("harbor crane rota") } });
    ASSERT_TRUE(waitForPreparation(1)) << "the start-up preparation";
    learning->runAll();
    std::vector<ProjectAffinityObservation> history;
    for (const char* name : { "one", "two", "three" }) {
        ProjectAffinityObservation o;
        o.id = Review::id(QStringLiteral("case ") + QLatin1String(name));
        o.projectID = atlas.id;
        o.blockID = Review::id(QLatin1String(name));
        o.signature = store->projectLearning().projectAffinitySignature(block(QLatin1String(name)));
        o.createdAt = at(14, 0);
        history.insert(history.begin(), o);
        store->projectLearning().setProjectAffinityObservations(history);
    }
    ASSERT_TRUE(waitForPreparation(2));
    EXPECT_EQ(learning->pendingCount(), 1u) << "one preparation for the three assignments";
    learning->runAll();
    // The learner holds the sources of every case of the last list.
    EXPECT_EQ(store->projectLearning().projectLearningWorkers().learner().representationCount(), 3u);
    QCoreApplication::processEvents();
    QThread::msleep(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(store->projectLearning().projectLearningPreparationRunCount(), 2);
}

TEST_F(StoreLearning, APreparationWorksOnWhatTheStoreHeldWhenItWasScheduled)
{
    startDay({ { "one", 9, notes }, { "two", 10, invoice } });
    ASSERT_TRUE(waitForPreparation(1));
    learning->runAll();
    std::vector<ProjectAffinityObservation> history;
    for (const char* name : { "one", "two" }) {
        ProjectAffinityObservation o;
        o.id = Review::id(QStringLiteral("case ") + QLatin1String(name));
        o.projectID = atlas.id;
        o.blockID = Review::id(QLatin1String(name));
        o.signature = store->projectLearning().projectAffinitySignature(block(QLatin1String(name)));
        o.createdAt = at(14, 0);
        history.push_back(o);
    }
    store->projectLearning().setProjectAffinityObservations(history); // schedules, learning on
    // Switched off before the wait ends, without a new schedule: the scheduled run keeps the
    // configuration it was scheduled with.
    ProjectLearningConfiguration off = store->projectLearning().projectLearningConfiguration();
    off.enabled = false;
    store->projectLearning().setProjectLearningConfiguration(off);
    ASSERT_TRUE(waitForPreparation(2));
    learning->runAll();
    EXPECT_EQ(store->projectLearning().projectLearningWorkers().learner().representationCount(), 2u);
}

TEST_F(StoreLearning, ReceiptsAreWrittenOnlyForTheCurrentGenerationAndInTheOrderGiven)
{
    startDay({ { "one", 9, notes }, { "two", 10, notes } });
    ProjectRecommendationTrace trace;
    trace.id = Review::id(QStringLiteral("trace"));
    trace.blockID = Review::id(QStringLiteral("two"));
    trace.recordedAt = clock;
    trace.modelVersion = QStringLiteral("project-affinity-local-1.0");

    store->projectLearning().recordProjectRecommendationPresentation(trace); // no generation
    trace.learningGeneration = 4;
    store->projectLearning().recordProjectRecommendationPresentation(trace); // another generation
    QCoreApplication::processEvents();
    EXPECT_EQ(traces->pendingCount(), 0u) << "neither causes a synchronisation";
    settle();
    EXPECT_TRUE(traceFiles().isEmpty());

    // A presentation with a pair, then the user's choice: the choice labels the stored trace.
    choose("one", atlas);
    clock = clock.addSecs(60);
    const auto answer = ask(request("two"));
    settle();
    ASSERT_TRUE(answer->observation && answer->observation->trace.evaluationPair);
    ProjectRecommendationTrace presented = answer->observation->trace;
    presented.evaluationPresentedAt = clock;
    store->projectLearning().recordProjectRecommendationPresentation(presented);
    clock = clock.addSecs(5);
    store->projectLearning().recordProjectEvaluationDecision(presented.blockID, harbor.id);
    settle();
    const QJsonObject file = traceFile();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(QUuid(file.value(QStringLiteral("id")).toString()), presented.id);
    EXPECT_EQ(
        QUuid(file.value(QStringLiteral("evaluationLabel")).toObject().value(QStringLiteral("projectID")).toString()),
        harbor.id);
}

TEST_F(StoreLearning, AFailedReceiptResetStopsAllLaterReceipts)
{
    plant(learningFolder(QStringLiteral("ProjectRecommendationTraces/reset-epoch")), "{");
    startDay({ { "one", 9, notes } });
    EXPECT_EQ(store->projectLearning().projectLearningIssue(), std::optional<QString>(QStringLiteral("学习回执清理未完成，请重试。")));
    EXPECT_FALSE(store->projectLearning().canUseProjectLearning());
    ProjectRecommendationTrace trace;
    trace.id = Review::id(QStringLiteral("trace"));
    trace.blockID = Review::id(QStringLiteral("one"));
    trace.learningGeneration = 0;
    store->projectLearning().recordProjectRecommendationPresentation(trace);
    store->projectLearning().recordProjectEvaluationDecision(trace.blockID, atlas.id);
    QCoreApplication::processEvents();
    EXPECT_EQ(traces->pendingCount(), 0u);
}

} // namespace

// The review operations report each saved choice to the learning store, which publishes it
// and writes it to the file a later start loads again.
TEST_F(StoreLearning, EveryReviewChoiceReachesTheLearningStoreAndTheFile)
{
    startDay({ { "one", 9, notes }, { "two", 10, notes } });
    using Source = ProjectAffinityObservationSource;
    struct Case {
        const char* name;
        std::function<void()> act;
        Source source;
        const Theme* project;
        const char* block;
    };
    const std::vector<Case> cases {
        { "the inspector's project", [&] { store->timeline().updateBlockProjectAllocation(Review::id("one"), atlas.id, std::nullopt, 1.0); },
            Source::manualSelection, &atlas, "one" },
        { "the selection's project",
            [&] {
                store->timeline().setSelectedTimeBlockIDs({ Review::id("two") });
                store->timeline().updateSelectedTimeBlockTheme(harbor.id);
            },
            Source::manualSelection, &harbor, "two" },
        { "clearing a chosen project", [&] { store->timeline().updateBlockProjectAllocation(Review::id("one"), std::nullopt, std::nullopt, 1.0); },
            Source::recommendationRejection, &atlas, "one" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock = clock.addSecs(60);
        int published = 0;
        const auto connection = QObject::connect(&store->projectLearning(),
            &ProjectLearningStore::projectAffinityObservationsChanged, [&] { ++published; });
        c.act();
        settle();
        QObject::disconnect(connection);
        EXPECT_GT(published, 0);
        const auto& observations = store->projectLearning().projectAffinityObservations();
        ASSERT_FALSE(observations.empty());
        EXPECT_EQ(observations.front().source, c.source);
        EXPECT_EQ(observations.front().projectID, c.project->id);
        EXPECT_EQ(observations.front().blockID, Review::id(c.block));
        EXPECT_EQ(stored(), observations);
        EXPECT_TRUE(store->persistenceState().isActive());
    }

    const auto saved = store->projectLearning().projectAffinityObservations();
    store.reset();
    start();
    settle();
    EXPECT_EQ(store->projectLearning().projectAffinityObservations(), saved) << "a new start loads them from the file";
}
