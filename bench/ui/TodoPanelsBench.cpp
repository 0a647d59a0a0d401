#include "app/preferences/PreferenceSuites.h"
#include "BenchApplication.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/todos/HabitPanel.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Habits over a large todo list: the start-up materialization of 200 definitions over
// 20,000 todos, and a redraw of the habit panel with 50 habits and their markers.

namespace {

// A store over a real database with `definitions` daily habits started 30 days ago and
// 20,000 todos in memory: each habit's occurrences of the last `history` days (completed
// every other day), the rest one-off todos of the last year.
struct Habits {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime now = *calendar.date(2026, 3, 5, 10, 0);
    std::unique_ptr<AppStore> store;
    std::vector<ActionTodo> todos;

    Habits(int definitions, int history)
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return now; },
            [this] { return calendar; }, nullptr };
        std::vector<ActionTodoRecurrenceDefinition> made;
        {
            SQLiteZedeRiviRepository repository(path, environment);
            for (int d = 0; d < definitions; ++d) {
                ActionTodoRecurrenceDefinition definition;
                definition.id = QUuid::createUuidV5(QUuid(), QStringLiteral("habit-%1").arg(d));
                definition.title = QStringLiteral("习惯 %1").arg(d);
                definition.note = d % 3 == 0 ? std::optional(QStringLiteral("备注 %1").arg(d)) : std::nullopt;
                definition.schedule = ActionTodoRecurrenceSchedule::daily();
                definition.startsOn = ActionFeedbackCalendar::dayKey(calendar.addingDays(-30, now), calendar);
                definition.createdAt = definition.updatedAt = now.addSecs(-86400 * 30 + d);
                repository.saveActionTodoRecurrence(definition);
                made.push_back(definition);
            }
        }
        for (const auto& definition : made) {
            for (int day = 0; day < history; ++day) {
                ActionTodo todo;
                todo.id = QUuid::createUuid();
                todo.title = definition.title;
                todo.address = ActionTodoAddress::day(
                    ActionFeedbackCalendar::dayKey(calendar.addingDays(-day, now), calendar));
                todo.state = day % 2 ? ActionTodoState::completed : ActionTodoState::open;
                todo.createdAt = todo.updatedAt = todo.stateChangedAt = calendar.addingDays(-day, now);
                todo.recurrence = ActionTodoRecurrenceSnapshot { definition.id, definition.schedule };
                todos.push_back(todo);
            }
        }
        for (int i = int(todos.size()); i < 20000; ++i) {
            ActionTodo todo;
            todo.id = QUuid::createUuid();
            todo.title = QStringLiteral("待办 %1").arg(i);
            todo.address = ActionTodoAddress::day(
                ActionFeedbackCalendar::dayKey(calendar.addingDays(-(i % 365), now), calendar));
            todo.state = i % 4 ? ActionTodoState::completed : ActionTodoState::open;
            todo.createdAt = todo.updatedAt = todo.stateChangedAt = now.addSecs(-i * 600);
            todos.push_back(todo);
        }
        AppStore::Environment env;
        env.openRepository
            = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return now; };
        env.calendar = [this] { return calendar; };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
    }
};

// The first start of a day: every one of the 200 habits is due and is written.
void HabitMaterializationAllDue(benchmark::State& state)
{
    static Habits habits(200, 0);
    const QDateTime tomorrow = habits.calendar.addingDays(1, habits.now);
    int day = 0;
    for (auto _ : state) {
        state.PauseTiming();
        habits.store->dayPlan().setActionTodos(habits.todos);
        const QDateTime at = habits.calendar.addingDays(++day, tomorrow);
        state.ResumeTiming();
        habits.store->dayPlan().materializeActionTodoRecurrences(at, habits.calendar);
    }
    state.counters["made"] = double(habits.store->dayPlan().actionTodos().size() - habits.todos.size());
}

// A later start the same day: every occurrence exists already.
void HabitMaterializationNoneDue(benchmark::State& state)
{
    static Habits habits(200, 1);
    habits.store->dayPlan().setActionTodos(habits.todos);
    for (auto _ : state)
        habits.store->dayPlan().materializeActionTodoRecurrences(habits.now, habits.calendar);
}

// One redraw of the panel: 50 habits, each with today's occurrence and 14 markers.
void HabitPanelRedraw(benchmark::State& state)
{
    ensureBenchApplication();
    static Habits habits(50, 20);
    habits.store->dayPlan().setActionTodos(habits.todos);
    HabitPanel panel(*habits.store);
    panel.resize(380, 900);
    panel.show();
    QApplication::processEvents();
    for (auto _ : state) {
        panel.rebuildNow();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(HabitMaterializationAllDue)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(HabitMaterializationNoneDue)->Unit(benchmark::kMillisecond);
BENCHMARK(HabitPanelRedraw)->Unit(benchmark::kMillisecond);
