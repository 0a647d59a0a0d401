#include "core/StorageProblem.h"
#include "CapturePrinters.h"
#include "FakeActivityEventRepository.h"
#include "FakeWindowSystem.h"

#include "capture/ActivityCaptureService.h"
#include "capture/ActivitySampler.h"
#include "capture/CapturedEventMetadata.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Reason = ActivityCaptureRefreshReason;
using Diagnostic = RuntimeDiagnosticEvent;

const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
const QString closedKey = QStringLiteral("closed_by_transition");

QDateTime tick(int n)
{
    return t0.addSecs(5 * n);
}

class ActivityCaptureServiceTest : public ::testing::Test {
protected:
    void SetUp() override { make(32); }

    void make(int capacity)
    {
        ActivityCaptureService::Options options;
        options.pendingClosureCapacity = capacity;
        options.isPaused = [this] { return paused; };
        options.isVisualContextEnabled = [] { return false; };
        options.clock = [this] { return now; };
        options.makeIdentifier = [this] {
            return QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(++identifiers, 12, 10, QLatin1Char('0')));
        };
        options.recordDiagnostic = [this](Diagnostic event) { diagnostics.push_back(event); };
        service = std::make_unique<ActivityCaptureService>(
            repository,
            [this](const QDateTime& at, double threshold, bool) {
                ++samples;
                lastThreshold = threshold;
                if (problem)
                    return ActivitySample(*problem);
                ActivitySnapshot snapshot = current;
                if (!snapshot.suggestedStartAt.isValid())
                    snapshot.suggestedStartAt = at;
                return ActivitySample(snapshot);
            },
            options);
        QObject::connect(service.get(), &ActivityCaptureService::eventSaved,
            [this](const ActivityCaptureUpdate& update) { updates.push_back(update); });
        QObject::connect(service.get(), &ActivityCaptureService::statusChanged,
            [this](const ActivityCaptureStatus& status) { statuses.push_back(status); });
    }

    static ActivitySnapshot app(const QString& name, const QString& title = QStringLiteral("Window"))
    {
        ActivitySnapshot snapshot;
        snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, name, name + QStringLiteral(".id"),
            title, std::nullopt, std::nullopt };
        snapshot.appName = name;
        snapshot.bundleId = name + QStringLiteral(".id");
        snapshot.windowTitle = title;
        snapshot.browserTitle = title;
        snapshot.access = ActivityCaptureAccess::available;
        snapshot.metadata = CapturedEventMetadata::activeSample(7, QStringLiteral("core_graphics"), true, true);
        return snapshot;
    }

    // An idle sample as the sampler gives it at `at` after `seconds` without input.
    static ActivitySnapshot idleFor(const QDateTime& at, double seconds)
    {
        ActivitySnapshot snapshot;
        snapshot.identity = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
        snapshot.suggestedStartAt = at.addMSecs(static_cast<qint64>(-seconds * 1000));
        snapshot.appName = ActivitySampler::idleAppName;
        snapshot.idleSeconds = seconds;
        snapshot.access = ActivityCaptureAccess::available;
        snapshot.metadata = CapturedEventMetadata::idleSample(120);
        return snapshot;
    }

    void tickAt(const QDateTime& at)
    {
        now = at;
        service->captureNow();
    }

    std::vector<Reason> reasons() const
    {
        std::vector<Reason> result;
        for (const ActivityCaptureUpdate& update : updates)
            result.push_back(update.reason);
        return result;
    }

    const CapturedActivityEvent& row(int identifier) const
    {
        return repository->rows.at(
            QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(identifier, 12, 10, QLatin1Char('0'))));
    }

    std::shared_ptr<FakeActivityEventRepository> repository = std::make_shared<FakeActivityEventRepository>();
    std::unique_ptr<ActivityCaptureService> service;
    QDateTime now = t0;
    ActivitySnapshot current = app(QStringLiteral("Editor"));
    std::optional<CaptureSessionProblem> problem;
    bool paused = false;
    int identifiers = 0;
    int samples = 0;
    double lastThreshold = 0;
    std::vector<ActivityCaptureUpdate> updates;
    std::vector<ActivityCaptureStatus> statuses;
    std::vector<Diagnostic> diagnostics;
};

TEST_F(ActivityCaptureServiceTest, StartSamplesAtOnceAndOnlyOnce)
{
    service->start();
    service->start();
    EXPECT_TRUE(service->isStarted());
    EXPECT_EQ(samples, 1);
    EXPECT_EQ(lastThreshold, 120);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].reason, Reason::activityChanged);
    EXPECT_EQ(updates[0].capturedAt, t0);
    EXPECT_EQ(updates[0].event.startedAt, t0);
    EXPECT_EQ(updates[0].event, row(1));
    EXPECT_EQ(service->status(), (ActivityCaptureStatus { true, ActivityCaptureAccess::available, t0, std::nullopt }));
    EXPECT_EQ(diagnostics, (std::vector { Diagnostic::captureStarted, Diagnostic::captureAccessAvailable }));
}

TEST_F(ActivityCaptureServiceTest, SameActivityExtendsOneEventAcrossMidnight)
{
    const QDateTime lateEvening = QDateTime(QDate(2025, 3, 1), QTime(23, 59, 55), Qt::UTC);
    for (int i = 0; i < 3; ++i)
        tickAt(lateEvening.addSecs(5 * i));
    ASSERT_EQ(repository->rows.size(), 1u);
    EXPECT_EQ(row(1).startedAt, lateEvening);
    EXPECT_EQ(row(1).endedAt, lateEvening.addSecs(10));
    EXPECT_EQ(reasons(), (std::vector { Reason::activityChanged, Reason::sampleUpdated, Reason::sampleUpdated }));
    EXPECT_EQ(updates.back().capturedAt, lateEvening.addSecs(10));
}

TEST_F(ActivityCaptureServiceTest, SwitchClosesTheDraftWhereTheNextBegins)
{
    tickAt(tick(0));
    tickAt(tick(1));
    current = app(QStringLiteral("Browser"));
    tickAt(tick(2));

    EXPECT_EQ(row(1).endedAt, tick(2));
    EXPECT_EQ(row(1).metadata.at(closedKey), QStringLiteral("true"));
    EXPECT_EQ(row(2).startedAt, tick(2));
    EXPECT_EQ(row(2).endedAt, tick(2));
    EXPECT_FALSE(row(2).metadata.contains(closedKey));
    // The closing write announces nothing: the new activity's first write does.
    EXPECT_EQ(reasons(), (std::vector { Reason::activityChanged, Reason::sampleUpdated, Reason::activityChanged }));
    EXPECT_EQ(updates.back().event.id, row(2).id);

    // Returning to the first activity opens a new event.
    current = app(QStringLiteral("Editor"));
    tickAt(tick(3));
    EXPECT_EQ(repository->rows.size(), 3u);
}

TEST_F(ActivityCaptureServiceTest, IdlenessMovesThePreviousEndBackToTheLastInput)
{
    for (int i = 0; i <= 30; ++i)
        tickAt(tick(i)); // Editor from t0 to t0 + 150 s
    const QDateTime idleTick = tick(31);
    current = idleFor(idleTick, 122);
    tickAt(idleTick);

    EXPECT_EQ(row(1).endedAt, idleTick.addSecs(-122));
    EXPECT_EQ(row(1).metadata.at(closedKey), QStringLiteral("true"));
    const CapturedActivityEvent& idle = row(2);
    EXPECT_EQ(idle.eventType, CapturedActivityEventType::idle);
    EXPECT_EQ(idle.startedAt, idleTick.addSecs(-122));
    EXPECT_EQ(idle.endedAt, idleTick);

    current = idleFor(tick(32), 127);
    tickAt(tick(32));
    current = app(QStringLiteral("Editor"));
    tickAt(tick(33));
    EXPECT_EQ(row(2).endedAt, tick(33));
    EXPECT_EQ(row(2).metadata,
        (std::map<QString, QString> { { QStringLiteral("capture_source"), QStringLiteral("quartz_event_source") },
            { QStringLiteral("idle_threshold_seconds"), QStringLiteral("120") },
            { QStringLiteral("privacy"), QStringLiteral("no_keystrokes_or_mouse_path") },
            { closedKey, QStringLiteral("true") } }));
    EXPECT_EQ(row(3).startedAt, tick(33));
}

TEST_F(ActivityCaptureServiceTest, IdlenessBeganBeforeTheDraftRemovesItsRow)
{
    tickAt(tick(0));
    current = app(QStringLiteral("Terminal"));
    tickAt(tick(1)); // Terminal from t0 + 5 s, with input at that tick
    current = idleFor(tick(2), 122);
    tickAt(tick(2));

    // Terminal came after the last input: none of its time was the user's.
    EXPECT_FALSE(repository->rows.contains(QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000002"))));
    // The stored row of an event closed before the last input is never reached into.
    EXPECT_EQ(row(1).endedAt, tick(1));
    EXPECT_EQ(row(3).startedAt, tick(1));
}

TEST_F(ActivityCaptureServiceTest, PauseClosesTheDraftOnceAndStillRetries)
{
    tickAt(tick(0));
    tickAt(tick(1));
    paused = true;
    tickAt(tick(2));
    tickAt(tick(3));

    EXPECT_EQ(samples, 2);
    EXPECT_EQ(row(1).endedAt, tick(2));
    EXPECT_EQ(row(1).metadata.at(closedKey), QStringLiteral("true"));
    EXPECT_EQ(reasons(), (std::vector { Reason::activityChanged, Reason::sampleUpdated, Reason::activityEnded }));
    EXPECT_EQ(updates.back().capturedAt, tick(2));
    EXPECT_FALSE(service->status().isRunning);
    EXPECT_EQ(diagnostics,
        (std::vector { Diagnostic::captureStarted, Diagnostic::captureAccessAvailable, Diagnostic::captureStopped }));
}

TEST_F(ActivityCaptureServiceTest, PausedTicksStillRetryTheQueue)
{
    tickAt(tick(0));
    repository->failing = true;
    current = app(QStringLiteral("Browser"));
    tickAt(tick(1)); // Editor's closing write is queued
    ASSERT_EQ(service->pendingClosures().size(), 1u);
    repository->failing = false;
    paused = true;
    tickAt(tick(2));
    EXPECT_TRUE(service->pendingClosures().empty());
    EXPECT_EQ(row(1).endedAt, tick(1));
}

TEST_F(ActivityCaptureServiceTest, StopAtOrBeforeTheStartWritesNothing)
{
    tickAt(tick(1));
    const int writes = static_cast<int>(repository->writes.size());
    service->stopCurrentEvent(tick(1));
    EXPECT_EQ(static_cast<int>(repository->writes.size()), writes);
    EXPECT_FALSE(service->currentDraftID());
    service->stopCurrentEvent(tick(2)); // no draft left
    EXPECT_EQ(static_cast<int>(repository->writes.size()), writes);
}

TEST_F(ActivityCaptureServiceTest, FailedFirstWriteIsRepeatedWithTheSameIdentifier)
{
    repository->failuresLeft = 1;
    tickAt(tick(0));
    EXPECT_TRUE(repository->rows.empty());
    EXPECT_TRUE(updates.empty());
    EXPECT_TRUE(service->pendingClosures().empty()) << "the open draft is never queued";
    EXPECT_EQ(service->status(),
        (ActivityCaptureStatus { true, ActivityCaptureAccess::available, std::nullopt, StorageProblems::sentenceFor(FakeActivityEventRepository::failure) }));

    tickAt(tick(1));
    ASSERT_EQ(repository->rows.size(), 1u);
    EXPECT_EQ(row(1).startedAt, tick(0));
    EXPECT_EQ(row(1).endedAt, tick(1));
    EXPECT_EQ(reasons(), std::vector { Reason::activityChanged });
    EXPECT_EQ(service->status().lastError, std::nullopt);
    EXPECT_EQ(diagnostics,
        (std::vector { Diagnostic::captureWriteFailed, Diagnostic::captureStarted, Diagnostic::captureAccessAvailable,
            Diagnostic::captureWriteRecovered }));
}

// A write that fails says why in the store's words only where the store gave them: an error of
// another kind (not the store's, whatever its text) says the write failed, never that the store
// is unavailable, and goes once a write goes through.
TEST_F(ActivityCaptureServiceTest, OnlyTheStoresOwnErrorsNameACauseOfTheStore)
{
    struct Case {
        const char* name;
        std::function<void()> thrown;
        StorageProblemCause said;
    };
    const Case cases[] = {
        { "the store's own words for a closed store", [] { throw PersistenceError::sqlite(QStringLiteral("SQLite database is closed.")); },
            StorageProblemCause::unavailable },
        { "the store's words it does not name", [] { throw PersistenceError::sqlite(QStringLiteral("UNIQUE constraint failed: activity_events.id")); },
            StorageProblemCause::writeFailed },
        { "a stored date it cannot read", [] { throw PersistenceError::invalidDate(QStringLiteral("yesterday")); },
            StorageProblemCause::writeFailed },
        { "another layer's error", [] { throw std::runtime_error("bad optional access"); }, StorageProblemCause::writeFailed },
        { "another layer's error in the store's words", [] { throw std::runtime_error("unable to open database file"); },
            StorageProblemCause::writeFailed },
        { "no memory", [] { throw std::bad_alloc(); }, StorageProblemCause::writeFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        repository = std::make_shared<FakeActivityEventRepository>();
        make(32);
        repository->thrown = c.thrown;
        repository->failuresLeft = 1;
        tickAt(tick(0));
        ASSERT_TRUE(service->status().lastError);
        EXPECT_EQ(*service->status().lastError, StorageProblems::sentence(c.said)) << service->status().lastError->toStdString();
        tickAt(tick(1));
        EXPECT_EQ(service->status().lastError, std::nullopt);
        EXPECT_EQ(repository->rows.size(), 1u);
    }
}

TEST_F(ActivityCaptureServiceTest, EveryEventArrivesOnceInOrderAfterAnOutage)
{
    const std::vector<QString> apps { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
        QStringLiteral("E") };
    current = app(apps[0]);
    tickAt(tick(0));
    repository->failing = true;
    for (int i = 1; i < 5; ++i) {
        current = app(apps[static_cast<size_t>(i)]);
        tickAt(tick(i)); // each switch's closing write fails
    }
    EXPECT_EQ(service->pendingClosures().size(), 4u);
    EXPECT_EQ(service->status().lastError, StorageProblems::sentenceFor(FakeActivityEventRepository::failure));
    repository->failing = false;
    repository->writes.clear();
    updates.clear();
    tickAt(tick(5));

    // The four queued closes in order, then the open draft of E.
    std::vector<QString> written;
    for (const CapturedActivityEvent& event : repository->writes)
        written.push_back(*event.appName);
    EXPECT_EQ(written, (std::vector<QString> { apps[0], apps[1], apps[2], apps[3], apps[4] }));
    for (int i = 1; i <= 4; ++i) {
        const CapturedActivityEvent& event = row(i);
        EXPECT_EQ(event.appName, apps[static_cast<size_t>(i - 1)]);
        EXPECT_EQ(event.startedAt, tick(i - 1));
        EXPECT_EQ(event.endedAt, tick(i));
        EXPECT_EQ(event.metadata.at(closedKey), QStringLiteral("true"));
    }
    EXPECT_EQ(reasons(),
        (std::vector { Reason::persistenceRecovered, Reason::persistenceRecovered, Reason::persistenceRecovered,
            Reason::persistenceRecovered, Reason::activityChanged }));
    EXPECT_EQ(updates.front().capturedAt, tick(5));
    EXPECT_EQ(row(5).startedAt, tick(4)) << "the open draft keeps its own start";
    EXPECT_TRUE(service->pendingClosures().empty());
    EXPECT_EQ(service->status().lastError, std::nullopt);

    // Nothing is written twice once it has arrived.
    repository->writes.clear();
    tickAt(tick(6));
    ASSERT_EQ(repository->writes.size(), 1u);
    EXPECT_EQ(repository->writes[0].appName, apps[4]);
}

TEST_F(ActivityCaptureServiceTest, RetryStopsAtTheFirstFailureKeepingOrder)
{
    tickAt(tick(0));
    repository->failing = true;
    for (int i = 1; i <= 3; ++i) {
        current = app(QString::number(i));
        tickAt(tick(i));
    }
    ASSERT_EQ(service->pendingClosures().size(), 3u); // Editor, 1, 2; 3 is open
    repository->failing = false;
    repository->allowedWrites = 1;
    tickAt(tick(4));
    ASSERT_EQ(service->pendingClosures().size(), 2u);
    EXPECT_EQ(service->pendingClosures()[0].appName, QStringLiteral("1"));
    EXPECT_EQ(service->pendingClosures()[1].appName, QStringLiteral("2"));
    EXPECT_EQ(service->status().lastError, StorageProblems::sentenceFor(FakeActivityEventRepository::failure));

    repository->allowedWrites.reset();
    repository->writes.clear();
    tickAt(tick(5));
    std::vector<QString> order;
    for (const CapturedActivityEvent& event : repository->writes)
        order.push_back(*event.appName);
    EXPECT_EQ(order, (std::vector<QString> { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    EXPECT_EQ(service->status().lastError, std::nullopt);
}

// Fills the queue with `count` failed closing writes, one switch per tick from tick 1 on.
class FullQueueTest : public ActivityCaptureServiceTest {
protected:
    int fill(int count)
    {
        tickAt(tick(0));
        repository->failing = true;
        int n = 1;
        for (; static_cast<int>(service->pendingClosures().size()) < count; ++n) {
            current = app(QStringLiteral("App %1").arg(n));
            tickAt(tick(n));
        }
        return n;
    }
};

TEST_F(FullQueueTest, FullQueueStopsSamplingUntilRetriesMakeRoom)
{
    int n = fill(32);
    // The switch that filled the queue opened no draft.
    EXPECT_FALSE(service->currentDraftID());
    EXPECT_FALSE(service->status().isRunning);
    const int samplesWhenFull = samples;

    tickAt(tick(n++));
    EXPECT_EQ(samples, samplesWhenFull) << "no sample while the queue is full";
    EXPECT_EQ(service->pendingClosures().size(), 32u) << "nothing is dropped";
    EXPECT_FALSE(service->status().isRunning);

    repository->failing = false;
    current = app(QStringLiteral("Back"));
    const QDateTime resumed = tick(n);
    current.suggestedStartAt = resumed.addSecs(-60); // a start inside the gap does not count
    tickAt(resumed);
    EXPECT_EQ(samples, samplesWhenFull + 1);
    EXPECT_TRUE(service->pendingClosures().empty());
    EXPECT_TRUE(service->status().isRunning);
    ASSERT_TRUE(service->currentDraftID());
    EXPECT_EQ(repository->rows.at(*service->currentDraftID()).startedAt, resumed);
    EXPECT_EQ(repository->rows.size(), 33u);
}

TEST_F(FullQueueTest, CapacityBelowOneActsAsOne)
{
    make(0);
    fill(1);
    EXPECT_EQ(service->pendingClosures().size(), 1u);
    EXPECT_FALSE(service->currentDraftID());
    const int before = samples;
    tickAt(tick(40));
    EXPECT_EQ(samples, before);
}

TEST_F(ActivityCaptureServiceTest, ClearingDropsWhatStartedInTheRange)
{
    tickAt(tick(0));
    repository->failing = true;
    current = app(QStringLiteral("Queued"));
    tickAt(tick(1)); // Editor's close is queued, Queued's first write fails
    repository->failing = false;
    ASSERT_EQ(service->pendingClosures().size(), 1u);

    const quint64 generation = service->visualGeneration();
    now = tick(2);
    service->clearCapturedEvents(t0, t0.addDays(1));
    EXPECT_TRUE(service->pendingClosures().empty());
    EXPECT_FALSE(service->currentDraftID());
    EXPECT_EQ(service->visualGeneration(), generation + 1);
    EXPECT_EQ(service->status().lastError, std::nullopt);

    current = app(QStringLiteral("Queued"));
    current.suggestedStartAt = t0; // an older start is moved up to the clearing time
    tickAt(tick(3));
    ASSERT_TRUE(service->currentDraftID());
    EXPECT_EQ(repository->rows.at(*service->currentDraftID()).startedAt, tick(2));
    EXPECT_EQ(repository->rows.size(), 1u);
}

TEST_F(ActivityCaptureServiceTest, ClearingKeepsADraftThatStartedBefore)
{
    tickAt(tick(0));
    service->clearCapturedEvents(tick(1), tick(10));
    EXPECT_TRUE(service->currentDraftID());
    tickAt(tick(2));
    EXPECT_EQ(row(1).startedAt, tick(0));
    EXPECT_EQ(row(1).endedAt, tick(2));
}

TEST_F(ActivityCaptureServiceTest, FailedClearingChangesNothingButTheError)
{
    tickAt(tick(0));
    repository->deleteFails = true;
    EXPECT_THROW(service->clearCapturedEvents(t0, t0.addDays(1)), PersistenceError);
    EXPECT_TRUE(service->currentDraftID());
    EXPECT_EQ(service->status().lastError, StorageProblems::sentenceFor(QStringLiteral("SQLite database is closed.")));
    tickAt(tick(1));
    EXPECT_EQ(row(1).endedAt, tick(1));
    EXPECT_EQ(row(1).startedAt, t0) << "no start floor after a failed clearing";
}

struct SessionCase {
    CaptureSessionProblem problem;
    const char* text;
};

TEST_F(ActivityCaptureServiceTest, SessionWithoutX11SaysSoAndRecordsNothing)
{
    const std::vector<SessionCase> cases {
        { CaptureSessionProblem::noDisplay, "没有可用的图形显示，无法采集活动" },
        { CaptureSessionProblem::displayUnreachable, "无法连接 X11 显示，暂时无法采集活动" },
        { CaptureSessionProblem::waylandWindowUnreadable, "这个 Wayland 桌面不提供前台窗口的信息，暂时无法采集活动" },
    };
    for (const SessionCase& c : cases) {
        problem = c.problem;
        tickAt(tick(0));
        EXPECT_TRUE(repository->rows.empty());
        EXPECT_TRUE(updates.empty());
        EXPECT_EQ(service->status(),
            (ActivityCaptureStatus { false, ActivityCaptureAccess::limited, std::nullopt, QString::fromUtf8(c.text),
                std::nullopt, c.problem }));
        EXPECT_EQ(service->status().displayText(), QString::fromUtf8(c.text));
    }
    EXPECT_TRUE(std::find(diagnostics.begin(), diagnostics.end(), Diagnostic::captureWriteFailed) == diagnostics.end())
        << "an unreadable session is no failed write";
    EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), Diagnostic::captureAccessLimited), 1)
        << "the access became limited once, whatever the problem's text";
}

TEST_F(ActivityCaptureServiceTest, LosingTheSessionEndsTheOpenActivity)
{
    tickAt(tick(0));
    tickAt(tick(1));
    problem = CaptureSessionProblem::waylandWindowUnreadable;
    tickAt(tick(2));
    tickAt(tick(3));
    EXPECT_EQ(row(1).endedAt, tick(2));
    EXPECT_EQ(row(1).metadata.at(closedKey), QStringLiteral("true"));
    EXPECT_EQ(repository->rows.size(), 1u);

    problem.reset();
    tickAt(tick(4));
    EXPECT_EQ(repository->rows.size(), 2u);
    EXPECT_EQ(service->status(), (ActivityCaptureStatus { true, ActivityCaptureAccess::available, tick(4), std::nullopt }));
    // Each change of access is logged once, in order, after the running flag's own entry.
    EXPECT_EQ(diagnostics,
        (std::vector { Diagnostic::captureStarted, Diagnostic::captureAccessAvailable, Diagnostic::captureStopped,
            Diagnostic::captureAccessLimited, Diagnostic::captureStarted, Diagnostic::captureAccessAvailable }));
}

TEST_F(ActivityCaptureServiceTest, AStorageFailureOutranksTheSessionText)
{
    tickAt(tick(0));
    repository->failing = true;
    current = app(QStringLiteral("Other"));
    tickAt(tick(1)); // queued close
    problem = CaptureSessionProblem::noDisplay;
    tickAt(tick(2));
    EXPECT_EQ(service->status().lastError, StorageProblems::sentenceFor(FakeActivityEventRepository::failure));
    repository->failing = false;
    tickAt(tick(3));
    EXPECT_EQ(service->status().lastError, QStringLiteral("没有可用的图形显示，无法采集活动"));
}

TEST_F(ActivityCaptureServiceTest, StatusNamesWhatCannotBeSeenWithoutClaimingAPermission)
{
    current.metadata[CapturedEventMetadata::browserURLStatus] = QStringLiteral("extension_not_connected");
    tickAt(tick(0));
    EXPECT_EQ(service->status().access, ActivityCaptureAccess::available);
    EXPECT_EQ(service->status().displayText(), QStringLiteral("浏览器扩展未连接，暂时无法记录网页域名"));
    current.metadata[CapturedEventMetadata::browserURLStatus] = QStringLiteral("available");
    tickAt(tick(1));
    EXPECT_EQ(service->status().displayText(), QStringLiteral("活动采集已开启"));

    // Unknown idle time records nothing and says so.
    problem = CaptureSessionProblem::idleTimeUnreadable;
    tickAt(tick(2));
    EXPECT_FALSE(service->status().isRunning);
    EXPECT_EQ(service->status().displayText(), QStringLiteral("无法读取空闲时间，暂不记录活动"));
    EXPECT_EQ(row(1).endedAt, tick(2)) << "the last activity ends where the time became unknown";
}

TEST_F(ActivityCaptureServiceTest, StatusIsReportedOnlyWhenItChanges)
{
    tickAt(tick(0));
    tickAt(tick(1));
    tickAt(tick(2));
    // The first write reports the capture time before the tick reports running; later
    // ticks only move the last capture.
    ASSERT_EQ(statuses.size(), 4u);
    EXPECT_EQ(statuses[0], (ActivityCaptureStatus { false, ActivityCaptureAccess::unknown, tick(0), std::nullopt }));
    EXPECT_EQ(statuses.back().lastCapturedAt, tick(2));
    repository->failing = true;
    tickAt(tick(3));
    tickAt(tick(4));
    EXPECT_EQ(statuses.size(), 5u) << "an unchanged failure is reported once";
    EXPECT_EQ(statuses.back().lastCapturedAt, tick(2)) << "a failed write does not move the last capture";
}

// A clock set back (by hand, by the network) or forward while capturing, over the store on disk:
// capture goes on at the new clock within one sample, every event keeps its own times, no event
// starts after its end, and the status names the stretch where new events land on stored ones.
struct ClockStep {
    QDateTime at;
    QString app; // "idle" samples 130 s without input
};

struct StoredRow {
    QString app;
    QDateTime start;
    QDateTime end;
    friend bool operator==(const StoredRow&, const StoredRow&) = default;
    friend void PrintTo(const StoredRow& row, std::ostream* out)
    {
        *out << row.app.toStdString() << " " << row.start.toString(Qt::ISODate).toStdString() << "–"
             << row.end.toString(Qt::ISODate).toStdString();
    }
};

struct ClockCase {
    const char* name;
    std::vector<ClockStep> steps;
    std::vector<StoredRow> rows;
    std::optional<QString> noticeAfterStep; // what the status names on the first tick after the step
    std::optional<QString> noticeAtEnd;
    std::optional<QDateTime> stopAt = std::nullopt; // a pause or quit after the last tick, at this clock
    friend void PrintTo(const ClockCase& test, std::ostream* out) { *out << test.name; }
};

// `count` ticks of `app` every 5 s from `from`.
std::vector<ClockStep> run(const QDateTime& from, int count, const QString& app)
{
    std::vector<ClockStep> steps;
    for (int i = 0; i < count; ++i)
        steps.push_back({ from.addSecs(5 * i), app });
    return steps;
}

std::vector<ClockStep> operator+(std::vector<ClockStep> a, const std::vector<ClockStep>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

QString overlapNotice(const QString& stretch)
{
    return QStringLiteral("系统时间被往回调了，%1 新记下的活动与之前的记录重叠，时间线上重叠的时间只算一次")
        .arg(stretch);
}

class ClockStepTest : public ::testing::TestWithParam<ClockCase> {
protected:
    SQLiteZedeRiviRepository::Environment environment()
    {
        return { [this] { return now; }, [] { return Calendar(QStringLiteral("Asia/Shanghai")); },
            std::make_shared<RuntimeDiagnostics>(temp.filePath(QStringLiteral("diagnostics"))) };
    }

    QString path() const { return temp.filePath(QStringLiteral("Pallamo/pallamo.sqlite")); }

    QTemporaryDir temp;
    QDateTime now;
};

TEST_P(ClockStepTest, CaptureGoesOnAtTheNewClock)
{
    const ClockCase& test = GetParam();
    auto repository = std::make_shared<SQLiteZedeRiviRepository>(path(), environment());
    QString app;
    ActivityCaptureService::Options options;
    options.clock = [&] { return now; };
    options.calendar = [] { return Calendar(QStringLiteral("Asia/Shanghai")); };
    options.recordDiagnostic = [](RuntimeDiagnosticEvent) {};
    ActivityCaptureService service(
        repository,
        [&](const QDateTime& at, double, bool) {
            if (app == QStringLiteral("idle")) {
                ActivitySnapshot idle;
                idle.identity
                    = ActivityIdentity { CapturedActivityEventType::idle, ActivitySampler::idleAppName };
                idle.suggestedStartAt = at.addSecs(-130);
                idle.appName = ActivitySampler::idleAppName;
                idle.idleSeconds = 130;
                idle.access = ActivityCaptureAccess::available;
                idle.metadata = CapturedEventMetadata::idleSample(120);
                return ActivitySample(idle);
            }
            ActivitySnapshot snapshot;
            snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, app };
            snapshot.suggestedStartAt = at;
            snapshot.appName = app;
            snapshot.access = ActivityCaptureAccess::available;
            return ActivitySample(snapshot);
        },
        options);
    std::optional<QString> noticeAfterStep;
    for (size_t i = 0; i < test.steps.size(); ++i) {
        now = test.steps[i].at;
        app = test.steps[i].app;
        if (i == 0)
            service.start();
        else
            service.captureNow();
        if (i > 0 && test.steps[i].at < test.steps[i - 1].at)
            noticeAfterStep = service.status().storageNotice;
        EXPECT_TRUE(service.status().isRunning) << test.name << " tick " << i;
        EXPECT_EQ(service.status().lastError, std::nullopt) << test.name << " tick " << i;
    }
    if (test.stopAt)
        service.stopCurrentEvent(*test.stopAt);
    EXPECT_EQ(noticeAfterStep, test.noticeAfterStep) << test.name;
    EXPECT_EQ(service.status().storageNotice, test.noticeAtEnd) << test.name;
    EXPECT_EQ(service.status().displayText(), test.noticeAtEnd.value_or(QStringLiteral("活动采集已开启")))
        << test.name;
    EXPECT_EQ(service.status().lastCapturedAt, test.steps.back().at) << "the last capture follows the clock";

    // What a later start finds in the file.
    repository.reset();
    SQLiteZedeRiviRepository reopened(path(), environment());
    std::vector<CapturedActivityEvent> events = reopened.loadActivityEvents(t0.addDays(-2), t0.addDays(3));
    std::sort(
        events.begin(), events.end(), [](const CapturedActivityEvent& a, const CapturedActivityEvent& b) {
            return a.startedAt < b.startedAt;
        });
    std::vector<StoredRow> rows;
    for (const CapturedActivityEvent& event : events) {
        EXPECT_LE(event.startedAt, event.endedAt.value_or(event.startedAt))
            << test.name << " " << event.appName.value_or(QString()).toStdString();
        rows.push_back(
            { event.appName.value_or(QString()), event.startedAt, event.endedAt.value_or(event.startedAt) });
    }
    EXPECT_EQ(rows, test.rows) << test.name;
}

const QString editor = QStringLiteral("Editor");
const QString browser = QStringLiteral("Browser");
const QString idleName = QStringLiteral("无活动记录");

INSTANTIATE_TEST_SUITE_P(ClockSteps, ClockStepTest,
    ::testing::Values(
        // 17:00-17:30 in Shanghai, then the clock reads 16:30 again.
        ClockCase { "one hour back", run(t0, 361, editor) + run(t0.addSecs(-1795), 12, editor),
            { { editor, t0.addSecs(-1795), t0.addSecs(-1740) }, { editor, t0, t0.addSecs(1800) } },
            overlapNotice(QStringLiteral("17:00–17:30")), overlapNotice(QStringLiteral("17:00–17:30")) },
        // Launched a day ahead: the launch's floor lies after the clock once it is back.
        ClockCase { "back from a day ahead", run(t0.addDays(1), 7, editor) + run(t0.addSecs(35), 6, browser),
            { { browser, t0.addSecs(35), t0.addSecs(60) },
                { editor, t0.addDays(1), t0.addDays(1).addSecs(30) } },
            overlapNotice(QStringLiteral("3月2日 17:00:00–17:00:30")),
            overlapNotice(QStringLiteral("3月2日 17:00:00–17:00:30")) },
        // The sampling gap closes the open event; nothing is laid over stored time.
        ClockCase { "a day forward", run(t0, 7, editor) + run(t0.addDays(1).addSecs(35), 6, editor),
            { { editor, t0, t0.addSecs(30) },
                { editor, t0.addDays(1).addSecs(35), t0.addDays(1).addSecs(60) } },
            std::nullopt, std::nullopt },
        // Set back by less than a minute: said until the clock has passed what was stored.
        ClockCase { "twenty seconds back", run(t0, 7, editor) + run(t0.addSecs(10), 6, editor),
            { { editor, t0, t0.addSecs(30) }, { editor, t0.addSecs(10), t0.addSecs(35) } },
            overlapNotice(QStringLiteral("17:00:10–17:00:30")), std::nullopt },
        // An away found after the step starts at the new clock and removes nothing stored before it.
        ClockCase { "an away after the step",
            run(t0, 7, editor) + run(t0.addSecs(35), 6, browser)
                + run(t0.addSecs(-3595), 3, QStringLiteral("idle")),
            { { idleName, t0.addSecs(-3595), t0.addSecs(-3585) }, { editor, t0, t0.addSecs(35) },
                { browser, t0.addSecs(35), t0.addSecs(60) } },
            overlapNotice(QStringLiteral("17:00–17:01")), overlapNotice(QStringLiteral("17:00–17:01")) },
        // Paused or quit with the clock set back before the next tick: what was stored up to the
        // last sample stays.
        ClockCase { "stopped after a step back", run(t0, 7, editor), { { editor, t0, t0.addSecs(30) } },
            std::nullopt, std::nullopt, t0.addSecs(10) }),
    [](const ::testing::TestParamInfo<ClockCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// The service over the real sampler rules, with a desktop the test sets.
TEST(SampledCaptureTest, EachTickStoresTheNewestSamplesMetadata)
{
    FakeWindowSystem desktop;
    FakeBrowserTabReader browser;
    ActivitySampler sampler(desktop, browser);
    desktop.application = FrontApplication { QStringLiteral("viewer"), QStringLiteral("Viewer"), 31, 0x400001 };
    desktop.windows = std::vector<WindowListEntry> { { 0x400001, 31, 0, 800, 600 } };
    desktop.screenCapture = false;
    desktop.accessibility = false;

    auto repository = std::make_shared<FakeActivityEventRepository>();
    QDateTime now = t0;
    ActivityCaptureService::Options options;
    options.clock = [&] { return now; };
    options.recordDiagnostic = [](Diagnostic) { };
    ActivityCaptureService service(
        repository,
        [&](const QDateTime& at, double threshold, bool visual) { return sampler.capture(at, threshold, visual); },
        options);

    service.captureNow();
    ASSERT_EQ(repository->rows.size(), 1u);
    const CapturedActivityEvent& event = repository->rows.begin()->second;
    EXPECT_EQ(event.metadata.at(QStringLiteral("screen_capture_permission")), QStringLiteral("not_granted"));
    EXPECT_EQ(event.metadata.at(QStringLiteral("window_title_permission_hint")),
        QStringLiteral("screen_recording_or_accessibility_required"));
    EXPECT_EQ(service.status().access, ActivityCaptureAccess::limited);

    // Granting a permission changes no identity: the same row is rewritten with the new words.
    desktop.screenCapture = true;
    now = tick(1);
    service.captureNow();
    ASSERT_EQ(repository->rows.size(), 1u);
    const CapturedActivityEvent& rewritten = repository->rows.begin()->second;
    EXPECT_EQ(rewritten.endedAt, tick(1));
    EXPECT_EQ(rewritten.metadata.at(QStringLiteral("screen_capture_permission")), QStringLiteral("granted"));
    EXPECT_EQ(rewritten.metadata.at(QStringLiteral("window_title_permission_hint")), QStringLiteral("window_name_empty"));

    // A title appearing is another activity; the old row keeps its last words and is closed.
    desktop.names[0x400001] = QStringLiteral("report.pdf");
    now = tick(2);
    service.captureNow();
    ASSERT_EQ(repository->rows.size(), 2u);
    EXPECT_EQ(rewritten.metadata.at(QStringLiteral("window_title_permission_hint")), QStringLiteral("window_name_empty"));
    EXPECT_EQ(rewritten.metadata.at(closedKey), QStringLiteral("true"));
    EXPECT_EQ(service.status().access, ActivityCaptureAccess::available);
}

} // namespace
