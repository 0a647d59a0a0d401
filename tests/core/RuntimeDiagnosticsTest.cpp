#include "core/diagnostics/RuntimeDiagnostics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include <sys/stat.h>

namespace {

using Event = RuntimeDiagnosticEvent;

const QDateTime start = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);

// A clock the test moves by hand; it can also hold the worker inside the clock call.
struct ManualClock {
    std::atomic<qint64> msecs { start.toMSecsSinceEpoch() };
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false;
    bool held = false;

    void advance(double seconds) { msecs += static_cast<qint64>(seconds * 1000); }
    RuntimeDiagnostics::Clock function()
    {
        return [this] {
            std::unique_lock guard(lock);
            if (holding) {
                held = true;
                changed.notify_all();
                changed.wait(guard, [this] { return !holding; });
            }
            return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        };
    }
    void hold()
    {
        std::lock_guard guard(lock);
        holding = true;
        held = false;
    }
    void waitUntilHeld()
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [this] { return held; });
    }
    void release()
    {
        std::lock_guard guard(lock);
        holding = false;
        changed.notify_all();
    }
};

unsigned unixMode(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 0777;
}

std::vector<Event> kinds(const RuntimeDiagnosticSnapshot& snapshot)
{
    std::vector<Event> result;
    for (const auto& entry : snapshot.entries)
        result.push_back(entry.event);
    return result;
}

class RuntimeDiagnosticsTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    ManualClock clock;
    QString directory() const { return temp.filePath("Pallamo/RuntimeDiagnostics"); }
    QString filePath() const { return directory() + "/runtime-events.json"; }

    std::unique_ptr<RuntimeDiagnostics> makeLog()
    {
        return std::make_unique<RuntimeDiagnostics>(directory(), clock.function());
    }

    void writeStoredFile(const QByteArray& content)
    {
        ASSERT_TRUE(QDir().mkpath(directory()));
        QFile file(filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QByteArray storedHistory(const std::vector<std::pair<Event, double>>& kindsAndAgeSeconds)
    {
        QJsonArray array;
        const QUuid earlier = QUuid::createUuid();
        for (const auto& [kind, age] : kindsAndAgeSeconds) {
            RuntimeDiagnosticEntry entry { start.addMSecs(static_cast<qint64>(-age * 1000)), earlier, kind, {} };
            array.append(entry.toJson());
        }
        return Json::write(array);
    }

    std::vector<RuntimeDiagnosticEntry> fileEntries()
    {
        QFile file(filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return Json::decode<std::vector<RuntimeDiagnosticEntry>>(Json::parse(file.readAll()));
    }
};

TEST_F(RuntimeDiagnosticsTest, NewLogStartsWithAppStartedInOwnerOnlyFiles)
{
    auto log = makeLog();
    log->beginSession();
    const auto snapshot = log->snapshot();
    EXPECT_EQ(kinds(snapshot), std::vector { Event::appStarted });
    EXPECT_TRUE(snapshot.storageAvailable);
    EXPECT_EQ(snapshot.entries.front().session, log->session());
    EXPECT_EQ(snapshot.entries.front().at, start);

    EXPECT_EQ(unixMode(filePath()), 0600);
    EXPECT_EQ(unixMode(directory()), 0700);
    EXPECT_EQ(fileEntries(), snapshot.entries);
}

TEST_F(RuntimeDiagnosticsTest, StoredFileFormIsSecondsSince2001WithCodeOnlyWhenPresent)
{
    auto log = makeLog();
    log->beginSession();
    log->record(Event::sqliteStatementFailed, 5);
    log->snapshot();
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray array = Json::parse(file.readAll()).toArray();
    ASSERT_EQ(array.size(), 2);
    const QJsonObject started = array.at(0).toObject();
    EXPECT_DOUBLE_EQ(started.value("at").toDouble(), (start.toMSecsSinceEpoch() - 978307200000) / 1000.0);
    EXPECT_EQ(started.value("event").toString(), "appStarted");
    EXPECT_FALSE(started.contains("sqliteCode"));
    EXPECT_EQ(started.value("session").toString(), log->session().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(array.at(1).toObject().value("sqliteCode").toInt(), 5);
}

struct StoredHistoryCase {
    const char* name;
    std::vector<std::pair<Event, double>> stored; // kind, age in seconds
    std::vector<Event> expectedNewKinds;
    size_t expectedKeptOld;
};

void PrintTo(const StoredHistoryCase& c, std::ostream* os)
{
    *os << c.name << ": " << c.stored.size() << " stored, " << c.expectedKeptOld << " kept";
}

class RuntimeDiagnosticsHistoryTest : public RuntimeDiagnosticsTest,
                                      public ::testing::WithParamInterface<StoredHistoryCase> { };

TEST_P(RuntimeDiagnosticsHistoryTest, SessionBeginReadsStoredHistory)
{
    const auto& c = GetParam();
    writeStoredFile(storedHistory(c.stored));
    auto log = makeLog();
    log->beginSession();
    const auto snapshot = log->snapshot();
    ASSERT_EQ(snapshot.entries.size(), c.expectedKeptOld + c.expectedNewKinds.size());
    std::vector<Event> newKinds;
    for (size_t i = c.expectedKeptOld; i < snapshot.entries.size(); ++i) {
        EXPECT_EQ(snapshot.entries[i].session, log->session());
        newKinds.push_back(snapshot.entries[i].event);
    }
    EXPECT_EQ(newKinds, c.expectedNewKinds);
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeDiagnosticsHistoryTest,
    ::testing::Values(
        StoredHistoryCase { "endsTerminated", { { Event::appStarted, 100 }, { Event::appTerminated, 50 } },
            { Event::appStarted }, 2 },
        StoredHistoryCase { "endsElsewhere", { { Event::appStarted, 100 }, { Event::systemSleep, 50 } },
            { Event::previousSessionUnclosed, Event::appStarted }, 2 },
        StoredHistoryCase { "allOlderThanAWeek", { { Event::appStarted, 700000 }, { Event::systemSleep, 604801 } },
            { Event::appStarted }, 0 },
        StoredHistoryCase { "endsWithCaptureAccess",
            { { Event::captureAccessLimited, 100 }, { Event::captureAccessAvailable, 50 } },
            { Event::previousSessionUnclosed, Event::appStarted }, 2 },
        StoredHistoryCase { "lastEntryInTheFuture", { { Event::appStarted, 100 }, { Event::appTerminated, -30 } },
            { Event::previousSessionUnclosed, Event::appStarted }, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RuntimeDiagnosticsTest, UnreadableOrOversizedHistoryIsDroppedWhole)
{
    const QByteArray unknownKind = R"([{"at":1,"session":"6F1C2C4E-3F0B-4B8A-9C57-2B6D1E0A9F11","event":"nope"}])";
    QByteArray oversized = storedHistory({ { Event::systemSleep, 10 } });
    oversized.append(QByteArray(RuntimeDiagnostics::maximumFileBytes + 1 - oversized.size(), ' '));
    for (const QByteArray& content : { unknownKind, QByteArray("not json"), oversized }) {
        writeStoredFile(content);
        auto log = makeLog();
        log->beginSession();
        const auto snapshot = log->snapshot();
        EXPECT_EQ(kinds(snapshot), std::vector { Event::appStarted });
        EXPECT_TRUE(snapshot.storageAvailable);
        EXPECT_EQ(fileEntries().size(), 1u);
    }
}

struct CoalescingCase {
    std::optional<int> firstCode;
    std::optional<int> secondCode;
    double gapSeconds;
    bool otherKindBetween;
    size_t expectedEntries; // after appStarted
};

std::string codeText(std::optional<int> code)
{
    return code ? std::to_string(*code) : std::string("none");
}

void PrintTo(const CoalescingCase& c, std::ostream* os)
{
    *os << "codes " << codeText(c.firstCode) << " then " << codeText(c.secondCode) << " after " << c.gapSeconds
        << "s" << (c.otherKindBetween ? ", another kind between" : "") << " -> " << c.expectedEntries;
}

class RuntimeDiagnosticsCoalescingTest : public RuntimeDiagnosticsTest,
                                         public ::testing::WithParamInterface<CoalescingCase> { };

TEST_P(RuntimeDiagnosticsCoalescingTest, RepeatsWithinAMinuteBecomeOneEntry)
{
    const auto& c = GetParam();
    auto log = makeLog();
    log->beginSession();
    log->snapshot();
    log->record(Event::sqliteStatementFailed, c.firstCode);
    log->snapshot();
    if (c.otherKindBetween)
        log->record(Event::systemWake);
    log->snapshot();
    clock.advance(c.gapSeconds);
    log->record(Event::sqliteStatementFailed, c.secondCode);
    const auto snapshot = log->snapshot();
    EXPECT_EQ(snapshot.entries.size() - 1 - (c.otherKindBetween ? 1 : 0), c.expectedEntries);
}

INSTANTIATE_TEST_SUITE_P(Cases, RuntimeDiagnosticsCoalescingTest,
    ::testing::Values(CoalescingCase { 5, 5, 59.9, false, 1 }, CoalescingCase { 5, 6, 10, false, 2 },
        CoalescingCase { 5, 5, 60, false, 2 }, CoalescingCase { 5, 5, 10, true, 2 },
        CoalescingCase { std::nullopt, 5, 1, false, 2 }),
    [](const testing::TestParamInfo<CoalescingCase>& info) {
        const CoalescingCase& c = info.param;
        return "codes_" + codeText(c.firstCode) + "_" + codeText(c.secondCode) + "_after_"
            + std::to_string(std::lround(c.gapSeconds * 10)) + "ds" + (c.otherKindBetween ? "_interrupted" : "");
    });

TEST_F(RuntimeDiagnosticsTest, ClockSetBackIsNotCoalescedAndPrunesFutureEntries)
{
    auto log = makeLog();
    log->beginSession();
    log->record(Event::sqliteStatementFailed, 5);
    log->snapshot();
    clock.advance(-10);
    log->record(Event::sqliteStatementFailed, 5);
    const auto snapshot = log->snapshot();
    // appStarted and the first failure now lie in the future and are pruned.
    ASSERT_EQ(snapshot.entries.size(), 1u);
    EXPECT_EQ(snapshot.entries.front().at, start.addSecs(-10));
}

TEST_F(RuntimeDiagnosticsTest, KeepsAtMost1024EntriesOldestLeaving)
{
    std::vector<std::pair<Event, double>> stored;
    for (int i = 0; i < RuntimeDiagnostics::maximumEntries - 1; ++i)
        stored.emplace_back(i == 0 ? Event::systemSleep : Event::systemWake, 3000 - i);
    stored.emplace_back(Event::appTerminated, 1);
    writeStoredFile(storedHistory(stored));
    auto log = makeLog();
    log->beginSession(); // the 1,025th entry pushes out the oldest
    const auto snapshot = log->snapshot();
    ASSERT_EQ(snapshot.entries.size(), 1024u);
    EXPECT_EQ(snapshot.entries.front().event, Event::systemWake);
    EXPECT_EQ(snapshot.entries.back().event, Event::appStarted);
    EXPECT_EQ(fileEntries().size(), 1024u);
    EXPECT_LE(QFileInfo(filePath()).size(), RuntimeDiagnostics::maximumFileBytes);
}

TEST_F(RuntimeDiagnosticsTest, RecordsBeyond128PendingAreDroppedAndCounted)
{
    auto log = makeLog();
    log->beginSession();
    log->snapshot();
    clock.hold();
    log->record(Event::systemSleep); // occupies the worker inside the clock
    clock.waitUntilHeld();
    for (int i = 1; i < RuntimeDiagnostics::maximumPending; ++i)
        log->record(Event::systemWake);
    log->record(Event::captureStarted); // the 129th pending record
    log->finishSession(); // refused too: appTerminated is lost
    clock.release();
    const auto snapshot = log->snapshot();
    EXPECT_EQ(snapshot.droppedEvents, 2);
    const auto recorded = kinds(snapshot);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), Event::captureStarted), 0);
    EXPECT_EQ(std::count(recorded.begin(), recorded.end(), Event::appTerminated), 0);
}

TEST_F(RuntimeDiagnosticsTest, RecordsBeforeTheSessionAreDiscardedNotDropped)
{
    auto log = makeLog();
    log->record(Event::systemSleep);
    log->snapshot();
    log->beginSession();
    log->beginSession();
    const auto snapshot = log->snapshot();
    EXPECT_EQ(kinds(snapshot), std::vector { Event::appStarted });
    EXPECT_EQ(snapshot.droppedEvents, 0);
}

TEST_F(RuntimeDiagnosticsTest, UnavailableStorageKeepsEntriesInMemoryOnly)
{
    QFile blocker(temp.filePath("Pallamo"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    auto log = makeLog();
    log->beginSession();
    log->record(Event::sqliteOpenFailed, 14);
    const auto snapshot = log->snapshot();
    EXPECT_FALSE(snapshot.storageAvailable);
    EXPECT_EQ(kinds(snapshot), (std::vector { Event::appStarted, Event::sqliteOpenFailed }));
    EXPECT_EQ(snapshot.entries.back().sqliteCode, 14);
    EXPECT_FALSE(QFileInfo::exists(filePath()));
}

TEST_F(RuntimeDiagnosticsTest, SnapshotPrunesWithoutWriting)
{
    auto log = makeLog();
    log->beginSession();
    log->snapshot();
    clock.advance(RuntimeDiagnostics::maximumAgeSeconds + 1);
    EXPECT_TRUE(log->snapshot().entries.empty());
    EXPECT_EQ(fileEntries().size(), 1u);
}

// finishSession waits a short while for the write and never longer: a busy worker (held here
// inside its clock, as a loaded machine holds it) does not hold the quit. What the log
// guarantees is that appTerminated is written before the log ends, as it does at exit.
TEST_F(RuntimeDiagnosticsTest, FinishSessionWritesAppTerminated)
{
    for (const bool workerBusy : { false, true }) {
        SCOPED_TRACE(workerBusy ? "worker busy" : "worker free");
        QFile::remove(filePath());
        auto log = makeLog();
        if (workerBusy)
            clock.hold();
        log->beginSession();
        if (workerBusy)
            clock.waitUntilHeld();
        log->finishSession(); // returns although the worker cannot write yet
        if (workerBusy)
            clock.release();
        log.reset();
        const auto stored = fileEntries();
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored.back().event, Event::appTerminated);
    }
}

} // namespace
