#include "capture/ActivityCaptureService.h"
#include "capture/CapturedEventMetadata.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

namespace {

const QDateTime t0 = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
const QString closedKey = QStringLiteral("closed_by_transition");

QDateTime tick(int n)
{
    return t0.addSecs(5 * n);
}

// The store on disk, failing every write while told to.
class SwitchableRepository final : public ActivityEventRepository {
public:
    explicit SwitchableRepository(std::shared_ptr<SQLiteZedeRiviRepository> store)
        : m_store(std::move(store))
    {
    }

    bool failing = false;

    void appendActivityEvent(const CapturedActivityEvent& event) override
    {
        if (failing)
            throw PersistenceError::sqlite(QStringLiteral("disk I/O error"));
        m_store->appendActivityEvent(event);
    }
    bool mergeActivityEventMetadata(const QUuid& id, const std::map<QString, QString>& metadata) override
    {
        return m_store->mergeActivityEventMetadata(id, metadata);
    }
    std::vector<CapturedActivityEvent> loadActivityEvents(const QDateTime& from, const QDateTime& to) override
    {
        return m_store->loadActivityEvents(from, to);
    }
    std::vector<CapturedActivityEvent> loadActivityEventsOverlapping(const QDateTime& from, const QDateTime& to) override
    {
        return m_store->loadActivityEventsOverlapping(from, to);
    }
    void deleteActivityEvents(const QDateTime& from, const QDateTime& to) override
    {
        m_store->deleteActivityEvents(from, to);
    }
    void deleteActivityEvent(const QUuid& id) override { m_store->deleteActivityEvent(id); }

private:
    std::shared_ptr<SQLiteZedeRiviRepository> m_store;
};

ActivitySnapshot app(const QString& name, const QDateTime& at)
{
    ActivitySnapshot snapshot;
    snapshot.identity = ActivityIdentity { CapturedActivityEventType::appActive, name };
    snapshot.suggestedStartAt = at;
    snapshot.appName = name;
    snapshot.access = ActivityCaptureAccess::available;
    snapshot.metadata = CapturedEventMetadata::activeSample(7, QStringLiteral("core_graphics"), true, true);
    return snapshot;
}

class CaptureCrashTest : public ::testing::Test {
protected:
    SQLiteZedeRiviRepository::Environment environment()
    {
        return { [] { return t0; }, [] { return Calendar(QStringLiteral("UTC")); },
            std::make_shared<RuntimeDiagnostics>(temp.filePath(QStringLiteral("diagnostics"))) };
    }

    QString path() const { return temp.filePath(QStringLiteral("Pallamo/pallamo.sqlite")); }

    // Runs capture in this process: `script` gives the application of each tick, and the
    // repository fails from tick `failFrom` on. Then the process dies without any shutdown.
    [[noreturn]] void captureThenCrash(const std::vector<QString>& script, int failFrom)
    {
        auto repository = std::make_shared<SwitchableRepository>(
            std::make_shared<SQLiteZedeRiviRepository>(path(), environment()));
        QDateTime now;
        QString current;
        ActivityCaptureService::Options options;
        options.clock = [&] { return now; };
        options.recordDiagnostic = [](RuntimeDiagnosticEvent) { };
        ActivityCaptureService service(
            repository, [&](const QDateTime& at, double, bool) { return ActivitySample(app(current, at)); }, options);
        for (int i = 0; i < static_cast<int>(script.size()); ++i) {
            repository->failing = i >= failFrom;
            now = tick(i);
            current = script[static_cast<size_t>(i)];
            service.captureNow();
        }
        std::abort();
    }

    std::vector<CapturedActivityEvent> stored()
    {
        SQLiteZedeRiviRepository repository(path(), environment());
        std::vector<CapturedActivityEvent> events = repository.loadActivityEvents(t0.addSecs(-3600), t0.addSecs(3600));
        std::sort(events.begin(), events.end(),
            [](const CapturedActivityEvent& a, const CapturedActivityEvent& b) { return a.startedAt < b.startedAt; });
        return events;
    }

    QTemporaryDir temp;
};

TEST_F(CaptureCrashTest, ACrashLosesNoMoreThanTheOpenDraftsLastTick)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    EXPECT_EXIT(captureThenCrash({ a, a, b, b }, 99), ::testing::KilledBySignal(SIGABRT), "");

    const std::vector<CapturedActivityEvent> events = stored();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].appName, a);
    EXPECT_EQ(events[0].startedAt, tick(0));
    EXPECT_EQ(events[0].endedAt, tick(2));
    EXPECT_EQ(events[0].metadata.at(closedKey), QStringLiteral("true"));
    // The open activity is on disk up to the last tick before the crash.
    EXPECT_EQ(events[1].appName, b);
    EXPECT_EQ(events[1].startedAt, tick(2));
    EXPECT_EQ(events[1].endedAt, tick(3));
    EXPECT_FALSE(events[1].metadata.contains(closedKey));
}

TEST_F(CaptureCrashTest, ACrashDuringAnOutageKeepsWhatWasWrittenBefore)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString a = QStringLiteral("A");
    const QString b = QStringLiteral("B");
    // From tick 2 on nothing reaches the disk: A's closing write waits in memory.
    EXPECT_EXIT(captureThenCrash({ a, a, b, b }, 2), ::testing::KilledBySignal(SIGABRT), "");

    const std::vector<CapturedActivityEvent> events = stored();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].appName, a);
    EXPECT_EQ(events[0].startedAt, tick(0));
    EXPECT_EQ(events[0].endedAt, tick(1)) << "the last write that reached the disk";
}

} // namespace
