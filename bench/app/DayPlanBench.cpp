#include "app/preferences/PreferenceSuites.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "platform/linux/calendar/ICalendarFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

Calendar shanghai() { return Calendar(QStringLiteral("Asia/Shanghai")); }

// A store over a database of 5,000 todos spread over the thirty days before today, a tenth
// of them on today, with today's plan naming those.
struct PlannedDays {
    QTemporaryDir folder;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(2, 0), Qt::UTC);
    std::unique_ptr<AppStore> store;

    PlannedDays()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; },
            [] { return shanghai(); }, nullptr };
        {
            SQLiteZedeRiviRepository repository(path, environment);
            for (int i = 0; i < 5000; ++i) {
                ActionTodo todo;
                todo.id = QUuid::createUuid();
                todo.title = QStringLiteral("todo %1").arg(i);
                const int daysBack = i % 10 == 0 ? 0 : i % 30;
                todo.address = ActionTodoAddress::day(
                    ActionFeedbackCalendar::dayKey(clock.addDays(-daysBack), shanghai()));
                todo.state = i % 7 == 0 ? ActionTodoState::completed : ActionTodoState::open;
                todo.createdAt = todo.updatedAt = todo.stateChangedAt = clock.addSecs(-i * 60);
                repository.saveActionTodo(todo);
            }
        }
        AppStore::Environment env;
        env.openRepository
            = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return shanghai(); };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
    }
};

PlannedDays& days()
{
    static PlannedDays shared;
    return shared;
}

// Load every todo, the previous review and the stored plan of a day.
void DayPlanReload(benchmark::State& state)
{
    auto& d = days();
    const Calendar cal = shanghai();
    bool other = false;
    for (auto _ : state) {
        // Alternate days so every round loads from storage.
        other = !other;
        benchmark::DoNotOptimize(
            d.store->dayPlan().reloadDayPlanSelection(other ? d.clock.addDays(-1) : d.clock, d.clock, cal));
    }
}

// The repository's part of a reload: every todo of the profile.
void DayPlanReloadTodoLoad(benchmark::State& state)
{
    auto& d = days();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.store->actionFeedbackRepository()->loadActionTodos());
}

void DayPlanGetters(benchmark::State& state)
{
    auto& d = days();
    const Calendar cal = shanghai();
    d.store->dayPlan().reloadDayPlanSelection(d.clock, d.clock, cal);
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            benchmark::DoNotOptimize(d.store->dayPlan().dayPlanTaskTodos(d.clock, cal));
            break;
        case 1:
            benchmark::DoNotOptimize(d.store->dayPlan().dayPlanTodoCandidates(d.clock, cal));
            break;
        case 2:
            benchmark::DoNotOptimize(d.store->dayPlan().dayPlanResidualTodoCandidates(d.clock, cal));
            break;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "tasks" : state.range(0) == 1 ? "candidates" : "residual");
}

// One day's events out of a 2 MB calendar of 3,000 weekly events.
void CalendarDayOfLargeFile(benchmark::State& state)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    for (int i = 0; i < 3000; ++i) {
        const QDate first = QDate(2024, 1, 1).addDays(i % 365);
        text += "BEGIN:VEVENT\r\nUID:event-" + QByteArray::number(i)
            + "@bench\r\nSUMMARY:Weekly meeting number " + QByteArray::number(i)
            + " with a long description of what it is about\r\nDESCRIPTION:" + QByteArray(480, 'x')
            + "\r\nDTSTART;TZID=Asia/Shanghai:" + first.toString(QStringLiteral("yyyyMMdd")).toLatin1() + "T"
            + QByteArray::number(100000 + (i % 8) * 10000)
            + "\r\nDURATION:PT45M\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
    }
    text += "END:VCALENDAR\r\n";
    const Calendar cal = shanghai();
    const QDateTime dayStart = *cal.date(2026, 3, 5);
    std::size_t found = 0;
    // Range 0: a file read for the first time (parsed); 1: a file the reader has parsed before.
    const ICalendarFile::Parsed parsed(text, QStringLiteral("bench"));
    for (auto _ : state) {
        if (state.range(0) == 0)
            found
                = ICalendarFile::instances(text, QStringLiteral("bench"), dayStart, dayStart.addDays(1), cal)
                      .size();
        else
            found = parsed.instances(dayStart, dayStart.addDays(1), cal).size();
    }
    state.counters["bytes"] = double(text.size());
    state.counters["events"] = double(found);
}

} // namespace

BENCHMARK(DayPlanReload)->Unit(benchmark::kMillisecond);
BENCHMARK(DayPlanReloadTodoLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(DayPlanGetters)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(CalendarDayOfLargeFile)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
