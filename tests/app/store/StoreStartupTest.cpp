#include "StoreTestSupport.h"
#include "app/recommendation/ProjectLearningStore.h"
#include "app/weekplan/WeekPlanStore.h"

#include "app/dayplan/DayPlanStore.h"
#include "core/StorageProblem.h"

#include "app/focus/FocusStore.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "app/dailyclose/DailyCloseStore.h"

#include <QDir>

namespace {

using StoreStartupTest = StoreFixture;

TEST_F(StoreStartupTest, FreshHomeCreatesTheDatabaseLoadsAndCaptureStatusReachesTheStore)
{
    auto store = makeStore();
    EXPECT_TRUE(QFile::exists(databasePath()));
    EXPECT_EQ(store->persistenceState(), PersistenceState::active());
    ASSERT_NE(store->repository(), nullptr);
    ASSERT_NE(store->timeline().activityCaptureService(), nullptr);
    EXPECT_TRUE(store->timeline().activityCaptureService()->isStarted());
    EXPECT_GE(sampleCount, 1);
    EXPECT_TRUE(store->timeline().activityCaptureStatus().isRunning);
    EXPECT_EQ(store->timeline().activityCaptureStatus().access, ActivityCaptureAccess::available);
    EXPECT_EQ(store->timeline().latestActivityCaptureStatus(), store->timeline().activityCaptureStatus());
    const auto events = store->repository()->loadActivityEvents(clock.addSecs(-60), clock.addSecs(60));
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events.front().appName, QStringLiteral("Editor"));
    // The first open goes to the time flow and is recorded for the next one.
    EXPECT_EQ(store->selectedSection(), ShellSection::zedeRivi);
    EXPECT_EQ(preferences->standard().dateValue(QStringLiteral("pallamo.startup.last-opened-at")), clock);
    EXPECT_FALSE(store->dayPlan().dayPlanPersistenceIssue().has_value());
    EXPECT_EQ(store->dayPlan().dayPlanSelection().localDateKey, QStringLiteral("2026-03-05"));
}

struct UnusableFile {
    const char* name;
    std::function<void(StoreFixture&)> prepare;
    StorageProblemCause cause;
};

class UnusableFileTest : public StoreFixture, public ::testing::WithParamInterface<UnusableFile> { };

TEST_P(UnusableFileTest, PublishesUnavailableKeepsDefaultsAndLeavesTheFileByteForByte)
{
    GetParam().prepare(*this);
    const QByteArray before = fileHash(databasePath());
    ASSERT_FALSE(before.isEmpty());
    const bool hadWal = QFile::exists(databasePath() + QStringLiteral("-wal"));

    auto store = makeStore();
    EXPECT_TRUE(store->persistenceState().isUnavailable());
    EXPECT_FALSE(store->persistenceState().message.isEmpty());
    EXPECT_EQ(store->repository(), nullptr);
    EXPECT_EQ(store->actionFeedbackRepository(), nullptr);
    EXPECT_EQ(store->projectCatalogRepository(), nullptr);
    EXPECT_EQ(store->timeline().activityCaptureService(), nullptr);
    EXPECT_EQ(sampleCount, 0);
    // The capture says, in plain words, that activity is not saved and why.
    EXPECT_EQ(store->timeline().activityCaptureStatus(),
        (ActivityCaptureStatus { false, ActivityCaptureAccess::limited, std::nullopt,
            StorageProblems::sentence(GetParam().cause) }));
    EXPECT_EQ(store->focus().focusInferenceConfiguration().minimumObservationMinutes, 15);
    EXPECT_DOUBLE_EQ(store->focus().focusInferenceConfiguration().minimumEligibleShare, 0.75);
    EXPECT_TRUE(store->focus().automaticBreakDetectionConfiguration().isEnabled);
    EXPECT_TRUE(store->projects().direction().directions.empty());
    EXPECT_FALSE(store->projects().direction().labels.empty());
    EXPECT_TRUE(store->timeline().todayFlow().blocks.empty());
    EXPECT_EQ(store->timeline().todayFlow().timeRange.lowerBound, QDateTime(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC));
    ASSERT_TRUE(store->dayPlan().dayPlanPersistenceIssue());
    EXPECT_EQ(store->dayPlan().dayPlanPersistenceIssue()->diagnosticMessage, QStringLiteral("Day Plan repository unavailable."));
    EXPECT_EQ(store->dayPlan().dayPlanPersistenceIssue()->localDateKey, QStringLiteral("2026-03-05"));
    ASSERT_TRUE(store->weekPlan().weekPlanPersistenceIssue());
    EXPECT_EQ(store->weekPlan().weekPlanPersistenceIssue()->diagnosticMessage,
        QStringLiteral("Week Plan repository or week interval unavailable."));
    EXPECT_FALSE(store->weekPlan().weekPlanPersistenceIssue()->projectID);
    EXPECT_TRUE(store->dayPlan().actionTodos().empty());
    EXPECT_TRUE(store->dayPlan().backlogItems().empty());
    EXPECT_FALSE(store->projects().reloadProjectCatalog());
    EXPECT_TRUE(store->persistenceState().isUnavailable());

    // Operations that need storage change nothing on disk and say so.
    EXPECT_FALSE(store->timeline().updateTimeBlockUserNote(QUuid::createUuid(), QStringLiteral("x")));
    store.reset();
    EXPECT_EQ(fileHash(databasePath()), before);
    EXPECT_EQ(QFile::exists(databasePath() + QStringLiteral("-wal")), hadWal);
}

INSTANTIATE_TEST_SUITE_P(Files, UnusableFileTest,
    ::testing::Values(
        UnusableFile { "Garbage",
            [](StoreFixture& fixture) {
                QDir().mkpath(QFileInfo(fixture.databasePath()).absolutePath());
                QFile file(fixture.databasePath());
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(QByteArray(8192, 'x'));
            },
            StorageProblemCause::damaged },
        UnusableFile { "NewerSchema",
            [](StoreFixture& fixture) {
                { SQLiteZedeRiviRepository repository(fixture.databasePath(), fixture.repositoryEnvironment()); }
                fixture.rawSQL(QStringLiteral(
                    "INSERT INTO schema_migrations(version, applied_at) VALUES (99, '2030-01-01T00:00:00.000Z');"
                    "PRAGMA wal_checkpoint(TRUNCATE);"));
            },
            StorageProblemCause::newerVersion }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreStartupTest, AnyErrorWhileOpeningBecomesUnavailableWithItsMessage)
{
    auto env = environment();
    env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw std::runtime_error("disk on fire"); };
    AppStore store(env);
    EXPECT_EQ(store.persistenceState(), PersistenceState::unavailable(QStringLiteral("disk on fire")));
    // A cause it cannot name is said as the local database being unavailable.
    EXPECT_EQ(store.timeline().activityCaptureStatus().lastError, QStringLiteral("活动没有保存：本地数据库不可用"));
    env.openRepository = []() -> std::shared_ptr<SQLiteZedeRiviRepository> { throw 42; };
    AppStore second(env);
    EXPECT_TRUE(second.persistenceState().isUnavailable());
    EXPECT_FALSE(second.persistenceState().message.isEmpty());
}

// Each load of the start-up fails in turn (its table is renamed away after the file
// opened); the table gives the published outcome at the end of construction.
struct FailurePoint {
    const char* name;
    const char* table;
    PersistenceState::Kind finalState;
    bool keepsRepository;
    std::function<void(const AppStore&)> check;
};

class RepositoryFailurePointTest : public StoreFixture, public ::testing::WithParamInterface<FailurePoint> { };

TEST_P(RepositoryFailurePointTest, GivesTheFinalPersistenceStateIssuesAndDefaults)
{
    const FailurePoint& point = GetParam();
    auto store = makeStore([&](SQLiteZedeRiviRepository&) {
        rawSQL(QStringLiteral("ALTER TABLE %1 RENAME TO hidden_%1;").arg(QString::fromLatin1(point.table)));
    });
    EXPECT_EQ(store->persistenceState().kind, point.finalState) << store->persistenceState().message.toStdString();
    if (point.finalState != PersistenceState::Kind::active)
        EXPECT_TRUE(store->persistenceState().message.contains(QString::fromLatin1(point.table)))
            << store->persistenceState().message.toStdString();
    EXPECT_EQ(store->repository() != nullptr, point.keepsRepository);
    EXPECT_EQ(store->timeline().activityCaptureService() != nullptr, point.keepsRepository);
    if (point.check)
        point.check(*store);
}

INSTANTIATE_TEST_SUITE_P(Loads, RepositoryFailurePointTest,
    ::testing::Values(
        FailurePoint { "TodayBlocks", "time_blocks", PersistenceState::Kind::unavailable, false,
            [](const AppStore& store) { EXPECT_TRUE(store.timeline().todayFlow().blocks.empty()); } },
        FailurePoint { "Directions", "intentions", PersistenceState::Kind::unavailable, false, {} },
        FailurePoint { "Todos", "action_todos", PersistenceState::Kind::unavailable, true,
            [](const AppStore& store) {
                EXPECT_TRUE(store.dayPlan().actionTodos().empty());
                EXPECT_TRUE(store.dayPlan().dayPlanPersistenceIssue().has_value());
            } },
        // A later successful day plan load does not erase the failure of the recurrences.
        FailurePoint { "Recurrences", "action_todo_recurrences", PersistenceState::Kind::unavailable, true,
            [](const AppStore& store) {
                EXPECT_TRUE(store.dayPlan().actionTodoRecurrences().empty());
                EXPECT_FALSE(store.dayPlan().dayPlanPersistenceIssue().has_value());
                EXPECT_FALSE(store.dailyClose().currentDailyReview().has_value());
            } },
        FailurePoint { "TodaysReview", "daily_reviews", PersistenceState::Kind::unavailable, true,
            [](const AppStore& store) { EXPECT_FALSE(store.dailyClose().previousDailyReview().has_value()); } },
        FailurePoint { "Backlog", "backlog_items", PersistenceState::Kind::active, true,
            [](const AppStore& store) { EXPECT_TRUE(store.dayPlan().backlogItems().empty()); } },
        FailurePoint { "DayPlan", "day_plan_selections", PersistenceState::Kind::active, true,
            [](const AppStore& store) {
                ASSERT_TRUE(store.dayPlan().dayPlanPersistenceIssue().has_value());
                EXPECT_TRUE(store.dayPlan().dayPlanPersistenceIssue()->diagnosticMessage.contains("day_plan_selections"));
            } },
        FailurePoint { "WeekPlan", "project_weekly_contexts", PersistenceState::Kind::active, true,
            [](const AppStore& store) { EXPECT_TRUE(store.weekPlan().weekPlanPersistenceIssue().has_value()); } },
        FailurePoint { "ProjectLearning", "project_learning_configuration", PersistenceState::Kind::active, true,
            [](const AppStore& store) {
                EXPECT_EQ(store.projectLearning().projectLearningConfiguration(), (ProjectLearningConfiguration { false, -1, 0 }));
                EXPECT_EQ(store.projectLearning().projectLearningIssue(), QStringLiteral("学习数据暂不可用；时间记录不受影响。"));
            } },
        FailurePoint { "RecognitionRules", "recognition_rules", PersistenceState::Kind::active, true,
            [](const AppStore& store) {
                EXPECT_EQ(store.settings().appCategoryCatalog(), AppCategoryCatalog(EventLabelRecognitionRuleCatalog::rules()));
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreStartupTest, AFailedLoadStaysPublishedUntilItsOwnRetrySucceeds)
{
    auto store = makeStore(
        [&](SQLiteZedeRiviRepository&) { rawSQL(QStringLiteral("ALTER TABLE action_todos RENAME TO hidden;")); });
    ASSERT_TRUE(store->persistenceState().isUnavailable());
    // The catalog reads fine, yet the todos still cannot be read.
    EXPECT_TRUE(store->projects().reloadProjectCatalog());
    EXPECT_TRUE(store->persistenceState().isUnavailable());
    rawSQL(QStringLiteral("ALTER TABLE hidden RENAME TO action_todos;"));
    EXPECT_TRUE(store->reloadTodosAndReview(store->calendar()));
    EXPECT_EQ(store->persistenceState(), PersistenceState::active());
}

TEST_F(StoreStartupTest, GranularityIsReadFromItsExactStoredText)
{
    const std::vector<std::pair<PreferenceValue, TimeBlockGranularityProfile>> cases {
        { QStringLiteral("finer"), TimeBlockGranularityProfile::finer },
        { QStringLiteral("balanced"), TimeBlockGranularityProfile::balanced },
        { QStringLiteral("Balanced"), TimeBlockGranularityProfile::moreContinuous },
        { QStringLiteral("more-continuous"), TimeBlockGranularityProfile::moreContinuous },
        { true, TimeBlockGranularityProfile::moreContinuous },
    };
    for (const auto& [stored, expected] : cases) {
        preferences = PreferenceSuites::inMemory();
        preferences->standard().setValue(QStringLiteral("pallamo.time-block.granularity"), stored);
        auto env = environment();
        env.startsCapture = false;
        AppStore store(env);
        EXPECT_EQ(store.timeline().timeBlockGranularity(), expected);
    }
}

TEST_F(StoreStartupTest, MorningRouteOpensTheDayPlanOnlyOnALaterDayAfterFourHours)
{
    struct Case {
        std::optional<QDateTime> lastOpen;
        QDateTime now;
        ShellSection expected;
    };
    const QDateTime evening(QDate(2026, 3, 4), QTime(22, 0), Qt::UTC);
    const std::vector<Case> cases {
        { std::nullopt, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC), ShellSection::zedeRivi },
        { evening, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC), ShellSection::dayPlan },
        { evening, QDateTime(QDate(2026, 3, 5), QTime(1, 0), Qt::UTC), ShellSection::zedeRivi }, // same day
        { QDateTime(QDate(2026, 3, 5), QTime(2, 30), Qt::UTC),
            QDateTime(QDate(2026, 3, 5), QTime(5, 0), Qt::UTC), ShellSection::zedeRivi }, // within 4 hours
    };
    for (const auto& c : cases) {
        preferences = PreferenceSuites::inMemory();
        if (c.lastOpen)
            preferences->standard().setValue(QStringLiteral("pallamo.startup.last-opened-at"), *c.lastOpen);
        clock = c.now;
        auto env = environment();
        env.startsCapture = false;
        AppStore store(env);
        EXPECT_EQ(store.selectedSection(), c.expected) << c.now.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(preferences->standard().dateValue(QStringLiteral("pallamo.startup.last-opened-at")), c.now);
    }
}

TEST_F(StoreStartupTest, LegacyMorningNoteMovesIntoStorageAndItsKeysAreRemoved)
{
    auto& defaults = preferences->standard();
    defaults.setValue(QStringLiteral("pallamo.dayPlan.morningClearDay"), QStringLiteral("2026-03-04"));
    defaults.setValue(QStringLiteral("pallamo.dayPlan.morningClear"), QStringLiteral("  think first  "));
    auto store = makeStore();
    const auto thought = store->repository()->loadMorningThought(QStringLiteral("2026-03-04"));
    ASSERT_TRUE(thought);
    EXPECT_EQ(thought->text, QStringLiteral("think first"));
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.dayPlan.morningClearDay")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("pallamo.dayPlan.morningClear")));
}

TEST_F(StoreStartupTest, ALegacyNoteOfABadDayKeyIsKeptWithoutAWrite)
{
    auto& defaults = preferences->standard();
    defaults.setValue(QStringLiteral("pallamo.dayPlan.morningClearDay"), QStringLiteral("2026-3-4"));
    defaults.setValue(QStringLiteral("pallamo.dayPlan.morningClear"), QStringLiteral("note"));
    auto store = makeStore();
    EXPECT_TRUE(store->repository()->loadMorningThoughts(10).empty());
    // Nothing was moved, so both keys stay for a later start.
    EXPECT_TRUE(defaults.contains(QStringLiteral("pallamo.dayPlan.morningClear")));
    EXPECT_TRUE(defaults.contains(QStringLiteral("pallamo.dayPlan.morningClearDay")));
}

} // namespace

namespace {

TEST_F(StoreStartupTest, HandoffAcknowledgmentsUseTheirSuiteOrTheStandardOneWhenItCannotOpen)
{
    QTemporaryDir folder;
    {
        QFile file(folder.filePath(QStringLiteral("PallamoDailyHandoffReturn.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("garbage");
    }
    preferences = std::make_shared<PreferenceSuites>(folder.path());
    auto env = environment();
    env.startsCapture = false;
    AppStore store(env);
    EXPECT_EQ(&store.dailyClose().handoffReturnAcknowledgmentDefaults(), &preferences->standard());

    preferences = PreferenceSuites::inMemory();
    AppStore second(environment());
    EXPECT_NE(&second.dailyClose().handoffReturnAcknowledgmentDefaults(), &preferences->standard());
}

} // namespace
