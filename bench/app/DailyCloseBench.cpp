#include "app/online/reports/DailyHandoffReport.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const Calendar& shanghai()
{
    static const Calendar calendar(QStringLiteral("Asia/Shanghai"));
    return calendar;
}

QDateTime dayStart() { return *shanghai().date(2026, 3, 5, 3, 0); }

// A busy day: 8,000 short blocks (one per captured event), 200 todos and 20 weekly goals.
DailyHandoffReportRequest::Inputs busyDay()
{
    DailyHandoffReportRequest::Inputs in;
    in.requestId = QUuid::createUuid();
    in.date = dayStart().addSecs(9 * 3600);
    in.now = dayStart().addSecs(20 * 3600);
    in.client = { QStringLiteral("0.1.0"), QStringLiteral("zh-Hans"), QStringLiteral("Asia/Shanghai") };
    for (int i = 0; i < 8000; ++i) {
        TimeBlock block;
        block.id = QUuid::createUuid();
        block.title = QStringLiteral("编辑文档 %1").arg(i);
        block.startAt = dayStart().addSecs(i * 9);
        block.endAt = block.startAt.addSecs(9);
        block.state = i % 3 ? TimeBlockState::confirmed : TimeBlockState::needsConfirmation;
        in.blocks.push_back(block);
    }
    for (int i = 0; i < 200; ++i) {
        ActionTodo todo;
        todo.id = QUuid::createUuid();
        todo.title = QStringLiteral("待办 %1").arg(i);
        todo.createdAt = dayStart().addSecs(i);
        in.todos.push_back(todo);
    }
    for (int i = 0; i < 20; ++i) {
        Direction direction;
        direction.id = QUuid::createUuid();
        direction.name = QStringLiteral("Project %1").arg(i);
        in.directions.push_back(direction);
        ProjectWeeklyContext context;
        context.projectID = direction.id;
        context.goalText = QStringLiteral("本周目标 %1").arg(i);
        context.order = i;
        in.contexts.push_back(context);
    }
    return in;
}

void DailyHandoffRequestBuildAndEncode(benchmark::State& state)
{
    const auto in = busyDay();
    for (auto _ : state) {
        const auto request = DailyHandoffReportRequest::make(in, shanghai());
        benchmark::DoNotOptimize(request.encoded());
    }
}
BENCHMARK(DailyHandoffRequestBuildAndEncode)->Unit(benchmark::kMillisecond);

// An answer just under the size limit: reflections citing the request's blocks.
void DailyHandoffAnswerDecodeAndValidate(benchmark::State& state)
{
    auto request = DailyHandoffReportRequest::make(busyDay(), shanghai());
    request.component = DailyHandoffReportComponent::reflections;
    request.generationBatchId = QStringLiteral("B");
    QJsonArray reflections;
    QJsonObject root { { QStringLiteral("requestId"), request.requestId }, { QStringLiteral("generationBatchId"), QStringLiteral("B") },
        { QStringLiteral("component"), QStringLiteral("reflections") }, { QStringLiteral("source"), QStringLiteral("onlineAI") },
        { QStringLiteral("provenance"), QJsonObject { { QStringLiteral("routeVersion"), QStringLiteral("daily-handoff-reports-v5") } } } };
    QByteArray body;
    for (int i = 0;; ++i) {
        reflections.append(QJsonObject { { QStringLiteral("headline"), QStringLiteral("段落 %1").arg(i) },
            { QStringLiteral("body"), QString(200, QChar(u'字')) },
            { QStringLiteral("sourceIds"), QJsonArray { QStringLiteral("b%1").arg(i % 40 + 1), QStringLiteral("b99") } },
            { QStringLiteral("todoSourceIds"), QJsonArray { QStringLiteral("t%1").arg(i % 40 + 1) } } });
        root[QStringLiteral("reflections")] = reflections;
        const QByteArray next = QJsonDocument(root).toJson(QJsonDocument::Compact);
        if (next.size() > 262144)
            break;
        body = next;
    }
    for (auto _ : state) {
        auto report = decodedDailyHandoffReport(body, request);
        benchmark::DoNotOptimize(report);
    }
    state.counters["bytes"] = static_cast<double>(body.size());
}
BENCHMARK(DailyHandoffAnswerDecodeAndValidate)->Unit(benchmark::kMillisecond);

// A store over a database of 5,000 todos, 500 of them on the reviewed day, with yesterday's close saved.
struct ManyTodos {
    QTemporaryDir folder;
    QDateTime clock = *shanghai().date(2026, 3, 5, 21, 0);
    std::unique_ptr<AppStore> store;

    ManyTodos()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; }, [] { return shanghai(); }, nullptr };
        {
            SQLiteZedeRiviRepository repository(path, environment);
            for (int i = 0; i < 5000; ++i) {
                ActionTodo todo;
                todo.id = QUuid::createUuid();
                todo.title = QStringLiteral("todo %1").arg(i);
                todo.address = ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(clock.addDays(-(i % 10)), shanghai()));
                todo.createdAt = todo.updatedAt = todo.stateChangedAt = clock.addSecs(-i * 60);
                repository.saveActionTodo(todo);
            }
        }
        AppStore::Environment env;
        env.openRepository = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return shanghai(); };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
        store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
    }
};

void BeginDailyCloseOverManyTodos(benchmark::State& state)
{
    ManyTodos days;
    for (auto _ : state) {
        auto draft = days.store->dailyClose().beginDailyClose(days.clock, days.clock, shanghai());
        benchmark::DoNotOptimize(draft);
    }
    state.counters["todos"] = static_cast<double>(days.store->dayPlan().actionTodos().size());
}
BENCHMARK(BeginDailyCloseOverManyTodos)->Unit(benchmark::kMillisecond);

} // namespace
