#include "app/preferences/PreferenceSuites.h"
#include "BenchApplication.h"
#include "app/store/AppStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/thoughts/ThoughtsExpandedView.h"
#include "app/thoughts/ThoughtsStore.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Opening the expanded thoughts view over a year of thoughts: 365 mornings, 500 noted
// blocks and 5,000 todos in a real database.

namespace {

struct YearOfThoughts {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime now = *calendar.date(2026, 12, 31, 12, 0);
    std::unique_ptr<AppStore> store;

    YearOfThoughts()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return now; },
            [this] { return calendar; }, nullptr };
        {
            SQLiteZedeRiviRepository repository(path, environment);
            for (int d = 0; d < 365; ++d) {
                const QDateTime day = calendar.addingDays(-d, now);
                repository.saveMorningThought({ ActionFeedbackCalendar::dayKey(day, calendar),
                    QStringLiteral("清空思绪 %1").arg(d), day });
            }
            TodayZedeRiviViewState flow;
            for (int b = 0; b < 500; ++b) {
                TimeBlock block;
                block.id = QUuid::createUuidV5(QUuid(), QStringLiteral("block-%1").arg(b));
                block.title = QStringLiteral("Block %1").arg(b);
                block.startAt = calendar.addingDays(-(b % 300), now).addSecs(-3600 * (b % 7 + 1));
                block.endAt = block.startAt.addSecs(1800);
                block.userNote = QStringLiteral("随手记 %1").arg(b);
                flow.blocks.push_back(block);
            }
            repository.save(flow);
            for (int t = 0; t < 5000; ++t) {
                ActionTodo todo;
                todo.id = QUuid::createUuidV5(QUuid(), QStringLiteral("todo-%1").arg(t));
                todo.title = QStringLiteral("Todo %1").arg(t);
                if (t % 5 == 0)
                    todo.note = QStringLiteral("备注 %1").arg(t);
                todo.address = ActionTodoAddress::day(
                    ActionFeedbackCalendar::dayKey(calendar.addingDays(-(t % 365), now), calendar));
                todo.createdAt = todo.updatedAt = todo.stateChangedAt = now;
                repository.saveActionTodo(todo);
            }
        }
        AppStore::Environment env;
        env.openRepository
            = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.sample = [](const QDateTime&, double, bool) { return ActivitySample {}; };
        env.clock = [this] { return now; };
        env.calendar = [this] { return calendar; };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
    }
};

void ThoughtsExpandedOpen(benchmark::State& state)
{
    ensureBenchApplication();
    static YearOfThoughts year;
    for (auto _ : state) {
        ThoughtsExpandedView view(year.store->thoughts(), *year.store, year.now);
        benchmark::DoNotOptimize(view.rows().size());
    }
}
BENCHMARK(ThoughtsExpandedOpen)->Unit(benchmark::kMillisecond);

// The store's part of the opening: the 60 latest days with thoughts.
void ThoughtsRecentDays(benchmark::State& state)
{
    ensureBenchApplication();
    static YearOfThoughts year;
    for (auto _ : state)
        benchmark::DoNotOptimize(year.store->thoughts().recentThoughtDays(60, year.calendar).size());
}
BENCHMARK(ThoughtsRecentDays)->Unit(benchmark::kMillisecond);

} // namespace
