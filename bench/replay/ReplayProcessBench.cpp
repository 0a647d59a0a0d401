#include "../timeline/RealisticDay.h"
#include "../timeline/SyntheticDay.h"

#include "core/Calendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// A database holding an 8,000-event day (6 March 2025 in Shanghai), written once: the
// benches' own day or the realistic one.
struct StoredDay {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));

    explicit StoredDay(bool realistic)
    {
        SQLiteZedeRiviRepository repository(path,
            { [] { return QDateTime(QDate(2025, 3, 7), QTime(12, 0), Qt::UTC); },
                [] { return Calendar(QStringLiteral("Asia/Shanghai")); }, {} });
        for (const auto& event : realistic ? BenchDay::realisticDay(8000) : BenchDay::syntheticDay(8000))
            repository.appendActivityEvent(event);
        // With PALLAMO_BENCH_KEEP_DB set the databases stay, for profiling the process by hand.
        if (qEnvironmentVariableIsSet("PALLAMO_BENCH_KEEP_DB")) {
            folder.setAutoRemove(false);
            std::fprintf(stderr, "kept %s\n", qPrintable(path));
        }
    }
};

// What one run of the process cost it, from the kernel's account: the wall time of a shared
// machine says little, the process's own CPU time and page faults more.
struct ProcessCost {
    double cpuMs = 0;
    double minorFaults = 0;
};

// Runs the executable from start to exit, its output thrown away; returns the exit status.
// `pallamo` runs the replay with the command-line libraries only; the window executable
// loads everything, as the single executable did.
int runReplay(const QString& path, const char* executablePath, ProcessCost& cost)
{
    const QByteArray executable = executablePath;
    const QByteArray file = path.toLocal8Bit();
    std::vector<char*> argv { const_cast<char*>(executable.constData()),
        const_cast<char*>("--dogfood-replay"), const_cast<char*>("2025-03-06"), const_cast<char*>("--db"),
        const_cast<char*>(file.constData()), nullptr };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, executable.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage {};
    wait4(pid, &status, 0, &usage);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    cost.cpuMs += ms(usage.ru_utime) + ms(usage.ru_stime);
    cost.minorFaults += static_cast<double>(usage.ru_minflt);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ReplayProcessOfTheHeavyDay(benchmark::State& state)
{
    setenv("TZ", "Asia/Shanghai", 1);
    static const StoredDay synthetic(false);
    static const StoredDay realistic(true);
    const StoredDay& day = state.range(0) != 0 ? realistic : synthetic;
    ProcessCost cost;
    for (auto _ : state) {
        if (runReplay(day.path, state.range(1) != 0 ? PALLAMO_EXECUTABLE : PALLAMO_WINDOW_EXECUTABLE, cost) != 0) {
            state.SkipWithError("the replay failed");
            break;
        }
    }
    // Per run: the process's user and system CPU time, and its page faults.
    const double runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["cpu_ms"] = cost.cpuMs / runs;
    state.counters["minor_faults"] = cost.minorFaults / runs;
}
BENCHMARK(BM_ReplayProcessOfTheHeavyDay)
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->ArgNames({ "realistic", "light" })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
