#include "../timeline/RealisticDay.h"
#include "../timeline/SyntheticDay.h"

#include "core/Calendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

// The floor the replay is held to: what the sqlite3 command line's own timer gives for
// `select * from activity_events` on the same file, its rows thrown away, in seconds; real
// -1 when the command line is missing or printed no time.
struct ShellTimer {
    double real = -1;
    double cpu = -1; // user + sys
};

ShellTimer sqliteShellSelect(const QString& path)
{
    const QByteArray command = "printf '.output /dev/null\\n.timer on\\nselect * from activity_events;\\n' | sqlite3 '"
        + path.toLocal8Bit() + "' 2>/dev/null";
    FILE* shell = popen(command.constData(), "r");
    if (!shell)
        return {};
    char line[256];
    ShellTimer timer;
    while (std::fgets(line, sizeof line, shell)) {
        double real = 0, user = 0, sys = 0;
        if (std::sscanf(line, "Run Time: real %lf user %lf sys %lf", &real, &user, &sys) == 3)
            timer = { real, user + sys };
    }
    return pclose(shell) == 0 ? timer : ShellTimer {};
}

// The replay of the realistic day and the sqlite3 command line's read of its events, taking
// turns in one run: `ratio` is the median of each replay's time, start to exit, over the
// command line's timer in the turn after it (the goal: at most 3.5); `cpu_ratio` the same
// in CPU time (user + sys), which a shared machine's other work does not stretch. The time
// reported is the replay's.
void BM_ReplayOverSqliteShellSelect(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    setenv("TZ", "Asia/Shanghai", 1);
    static const StoredDay realistic(true);
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> shell;
    std::vector<double> shellCpu;
    for (auto _ : state) {
        ProcessCost cost;
        const auto started = Clock::now();
        const int status = runReplay(realistic.path, state.range(0) != 0 ? PALLAMO_EXECUTABLE : PALLAMO_WINDOW_EXECUTABLE, cost);
        const std::chrono::duration<double> replay = Clock::now() - started;
        const ShellTimer select = sqliteShellSelect(realistic.path);
        if (status != 0 || select.real <= 0 || select.cpu <= 0) {
            state.SkipWithError(status != 0 ? "the replay failed" : "the sqlite3 command line gave no time");
            break;
        }
        state.SetIterationTime(replay.count());
        ratios.push_back(replay.count() / select.real);
        cpuRatios.push_back(cost.cpuMs / 1000.0 / select.cpu);
        shell.push_back(select.real * 1000.0);
        shellCpu.push_back(select.cpu * 1000.0);
    }
    const auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
    state.counters["sqlite3_ms"] = median(shell);
    state.counters["sqlite3_cpu_ms"] = median(shellCpu);
}
BENCHMARK(BM_ReplayOverSqliteShellSelect)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("light")
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
