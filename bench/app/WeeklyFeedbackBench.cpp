#include "app/preferences/PreferenceSuites.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const Calendar& utc()
{
    static const Calendar calendar(QStringLiteral("UTC"));
    return calendar;
}

// A reviewed week (Monday 2 March 2026) stored in a database file in the temporary folder:
// 600 blocks over 30 projects, 5,000 todos and a daily review on each of its 7 days.
struct ReviewedWeek {
    QTemporaryDir folder;
    QDateTime clock = QDateTime(QDate(2026, 3, 8), QTime(22, 0), Qt::UTC);
    std::unique_ptr<AppStore> store;
    int sent = 0;
    int reviews = 0;

    ReviewedWeek()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; }, [] { return utc(); }, nullptr };
        AppStore::Environment env;
        env.openRepository = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return utc(); };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
        std::vector<QUuid> projects;
        for (int i = 0; i < 30; ++i)
            projects.push_back(*store->projects().addDirection(QStringLiteral("Project %1").arg(i), ThemeColorToken::research, DirectionKind::invest));
        const QDateTime monday(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);
        TodayZedeRiviViewState day = store->timeline().todayFlow();
        day.blocks.clear();
        for (int i = 0; i < 600; ++i) {
            TimeBlock block;
            block.id = QUuid::createUuid();
            block.title = QStringLiteral("编辑文档 %1").arg(i);
            block.startAt = monday.addSecs((i / 86) * 86400 + (i % 86) * 600);
            block.endAt = block.startAt.addSecs(540);
            block.state = TimeBlockState::confirmed;
            const auto& d = store->projects().direction().directions[std::size_t(i % 30)];
            block.theme = Theme { d.id, d.name, d.colorToken, false };
            day.blocks.push_back(block);
        }
        store->repository()->save(day);
        std::vector<ActionTodo> todos;
        for (int i = 0; i < 5000; ++i) {
            ActionTodo todo;
            todo.id = QUuid::createUuid();
            todo.title = QStringLiteral("待办 %1").arg(i);
            todo.projectID = projects[std::size_t(i % 30)];
            todo.address = i % 2 ? ActionTodoAddress::week(QStringLiteral("2026-03-02"))
                                 : ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(monday.addDays(i % 7), utc()));
            todo.createdAt = todo.updatedAt = todo.stateChangedAt = monday.addSecs(-i * 60);
            todos.push_back(todo);
        }
        store->actionFeedbackRepository()->saveActionTodos(todos);
        for (int i = 0; i < 7; ++i) {
            DailyReview review;
            review.id = QUuid::createUuid();
            review.localDateKey = ActionFeedbackCalendar::dayKey(monday.addDays(i), utc());
            review.firstOpenedAt = review.lastCompletedAt = review.updatedAt = monday.addDays(i).addSecs(12 * 3600);
            review.progressDecision = DailyProgressDecision::makeText(QStringLiteral("推进了第 %1 天").arg(i));
            review.tomorrowDecision = DailyTomorrowDecision { DailyTomorrowDecision::Kind::none, {} };
            try {
                store->actionFeedbackRepository()->saveDailyClose({}, review, ActionFeedbackCalendar::dayKey(monday.addDays(i + 1), utc()));
                ++reviews;
            } catch (...) {
            }
        }
        store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
        store->weekPlan().reloadWeekPlan(monday, clock, utc());
        store->weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
        // "Sent" here: each component request encoded, as the transport does before it posts.
        store->weekPlan().setWeeklyFeedbackReportRunner([this](const WeeklyFeedbackReportRequest& request, auto) {
            benchmark::DoNotOptimize(request.encoded());
            ++sent;
            return std::shared_ptr<ReportClientTransport::Call>();
        });
    }
};

// From the invitation's call to the three component requests encoded: the week's blocks and
// reviews read from the file, the snapshot built.
void WeeklyFeedbackRunToThreeRequests(benchmark::State& state)
{
    static ReviewedWeek week;
    for (auto _ : state) {
        week.sent = 0;
        week.store->weekPlan().retryWeeklyFeedbackReport(week.clock, utc());
        if (week.sent != 3)
            state.SkipWithError("the run did not send three requests");
    }
    state.counters["blocks"] = 600;
    state.counters["todos"] = static_cast<double>(week.store->dayPlan().actionTodos().size());
    state.counters["reviews"] = week.reviews;
}
BENCHMARK(WeeklyFeedbackRunToThreeRequests)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
