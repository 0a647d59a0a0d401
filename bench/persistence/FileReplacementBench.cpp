#include "core/CapturedActivityEvent.h"
#include "core/StorageProblem.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/PersistenceError.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <optional>
#include <cstdio>
#include <thread>

#include <unistd.h>

// The database file replaced while open: the longest that one write of capture (on the window's
// thread) takes from the replacement until the lost file's copy is made, for a file of the given
// size in MiB. The copy itself runs on a thread of its own; its time is the "copy_ms" counter.
namespace {

CapturedActivityEvent eventAt(int n)
{
    const QDateTime start = QDateTime(QDate(2025, 3, 3), QTime(1, 0), Qt::UTC).addSecs(5 * n);
    CapturedActivityEvent event;
    event.id = QUuid(QStringLiteral("EE000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    event.eventType = CapturedActivityEventType::appActive;
    event.startedAt = start;
    event.endedAt = start.addSecs(5);
    event.appName = QStringLiteral("Code");
    event.windowTitle = QStringLiteral("merge.cpp");
    return event;
}

// The database at `path` made `mebibytes` larger, all of it in the file, as the log's automatic
// moves keep it (a log of a few MiB at most).
void fill(const QString& path, int mebibytes)
{
    LocalSQLiteDatabase filler(path, SQLiteOpenMode::readWrite, nullptr);
    filler.executeBatch(QStringLiteral("CREATE TABLE filler (body BLOB);"));
    filler.execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?)"
                                  " INSERT INTO filler SELECT randomblob(1048576) FROM n"),
        { std::int64_t(mebibytes) });
    filler.executeBatch(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"));
}

// Capture's writes from event `n` on until `done` says the replacement is where it should be: the
// longest one, in milliseconds; `firstMs`, when given, the first (the one that finds the file
// gone and starts its copy).
double longestWriteUntil(SQLiteZedeRiviRepository& repository, int& n,
    const std::function<bool(const std::optional<FileReplacement>&)>& done, double* firstMs = nullptr)
{
    using Clock = std::chrono::steady_clock;
    double longestMs = 0;
    for (bool first = true;; first = false) {
        const auto before = Clock::now();
        try {
            repository.appendActivityEvent(eventAt(n++));
        } catch (const PersistenceError&) {
        }
        const double tookMs = std::chrono::duration<double, std::milli>(Clock::now() - before).count();
        if (first && firstMs)
            *firstMs = std::max(*firstMs, tookMs);
        longestMs = std::max(longestMs, tookMs);
        if (done(repository.fileReplacement()))
            return longestMs;
        // Capture's ticks come 5 s apart; here a few milliseconds, to catch the longest one.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void BM_WriteStallWhileAReplacedFileIsCopied(benchmark::State& state)
{
    const int mebibytes = int(state.range(0));
    double longestCopyMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        auto repository = std::make_unique<SQLiteZedeRiviRepository>(path);
        fill(path, mebibytes);
        // On the disk, as a file written long before its replacement is.
        ::sync();
        int n = 0;
        repository->appendActivityEvent(eventAt(n++));
        const QString stranger = folder.filePath(QStringLiteral("stranger"));
        {
            QFile file(stranger);
            file.open(QIODevice::WriteOnly);
            file.write("not a database\n");
        }
        std::rename(QFile::encodeName(stranger).constData(), QFile::encodeName(path).constData());
        state.ResumeTiming();

        using Clock = std::chrono::steady_clock;
        const auto replaced = Clock::now();
        const double longestMs = longestWriteUntil(*repository, n, [](const std::optional<FileReplacement>& replacement) {
            return replacement && replacement->state != FileReplacementState::copying;
        });
        longestCopyMs = std::max(longestCopyMs, std::chrono::duration<double, std::milli>(Clock::now() - replaced).count());
        state.SetIterationTime(longestMs / 1000.0);
        state.PauseTiming();
        repository.reset();
        state.ResumeTiming();
    }
    state.counters["copy_ms"] = longestCopyMs;
}

// The database file removed while open: the longest write of capture from the removal until the
// file is back at its path with everything the run wrote, to stay under 250 ms at every size.
// Its copy beside, then the copy of that back to the path, run on threads of their own; "back_ms"
// is the time until the file is back, "start_ms" the longest first write (the copy's start).
void BM_WriteStallWhileARemovedFileIsPutBack(benchmark::State& state)
{
    const int mebibytes = int(state.range(0));
    double longestBackMs = 0;
    double startMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        auto repository = std::make_unique<SQLiteZedeRiviRepository>(path);
        fill(path, mebibytes);
        // A day of capture this run before the removal.
        int n = 0;
        for (; n < 2000; ++n)
            repository->appendActivityEvent(eventAt(n));
        ::sync();
        QFile::remove(path);
        state.ResumeTiming();

        using Clock = std::chrono::steady_clock;
        const auto removed = Clock::now();
        const double longestMs = longestWriteUntil(
            *repository, n,
            [](const std::optional<FileReplacement>& replacement) {
                return replacement && replacement->state == FileReplacementState::backAtPath;
            },
            &startMs);
        longestBackMs = std::max(longestBackMs, std::chrono::duration<double, std::milli>(Clock::now() - removed).count());
        state.SetIterationTime(longestMs / 1000.0);
        state.PauseTiming();
        repository.reset();
        state.ResumeTiming();
    }
    state.counters["back_ms"] = longestBackMs;
    state.counters["start_ms"] = startMs;
}

} // namespace

BENCHMARK(BM_WriteStallWhileARemovedFileIsPutBack)->Arg(2)->Arg(234)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteStallWhileAReplacedFileIsCopied)->Arg(2)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
