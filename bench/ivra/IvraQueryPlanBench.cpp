#include "app/ivra/IvraCredentialSource.h"
#include "app/ivra/IvraDogfoodDependencies.h"
#include "app/ivra/IvraTurnWorker.h"
#include "core/StableID.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/ivra/IvraEvidenceGateway.h"
#include "core/ivra/IvraQueryPlanningTurnAdapter.h"
#include "core/ivra/RepositoryIvraContextSource.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "support/LoopbackHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>

// A year of days on one file (40 blocks a day, 80 today, eight projects with weekly
// contexts, todos), read by the companion's six-query plan: today's blocks, todos and
// review, the week, a project and a project within the week.
namespace {

constexpr int days = 365;
constexpr int blocksPerDay = 40;
constexpr int blocksToday = 80;
const QString zone = QStringLiteral("Asia/Shanghai");
// Wednesday 31 December 2025, 18:00 in Shanghai.
const QDateTime now = QDateTime(QDate(2025, 12, 31), QTime(10, 0), Qt::UTC);

QUuid id(const QString& ns, int a, int b = 0)
{
    return StableID::uuid(ns, { QString::number(a), QString::number(b) });
}

Theme project(int n)
{
    return { id("bench-project", n), QStringLiteral("项目 %1").arg(n), ThemeColorToken::focus, false };
}

const Calendar& calendar()
{
    static const Calendar shanghai(zone);
    return shanghai;
}

struct YearOfDays {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    QString todayKey = ActionFeedbackCalendar::dayKey(now, calendar());
    QString weekKey = ActionFeedbackCalendar::weekKey(now, calendar());

    YearOfDays()
    {
        QDateTime clock = now;
        SQLiteZedeRiviRepository::Environment environment { [&clock] { return clock; }, [] { return calendar(); },
            nullptr };
        SQLiteZedeRiviRepository repository(path, environment);
        DirectionViewState directions;
        for (int p = 0; p < 8; ++p) {
            Direction direction;
            direction.id = project(p).id;
            direction.name = project(p).name;
            direction.colorToken = project(p).colorToken;
            direction.kind = DirectionKind::invest;
            directions.directions.push_back(direction);
        }
        repository.saveDirectionState(directions);
        for (int day = 0; day < days; ++day) {
            const bool today = day == days - 1;
            TodayZedeRiviViewState state;
            state.date = now.addDays(day - days + 1);
            state.now = state.date;
            for (int p = 0; p < 8; ++p)
                state.themes.push_back(project(p));
            // 07:00 in Shanghai, blocks back to back.
            const QDateTime first = QDateTime(state.date.date(), QTime(0, 0), Qt::UTC).addSecs(-3600);
            const int count = today ? blocksToday : blocksPerDay;
            for (int n = 0; n < count; ++n) {
                TimeBlock b;
                b.id = id("bench-block", day, n);
                b.startAt = first.addSecs(n * (today ? 360 : 1200));
                b.endAt = b.startAt.addSecs(today ? 330 : 1080);
                b.title = QStringLiteral("编写存储层 - 第 %1 段").arg(n);
                b.theme = project((day + n) % 8);
                b.label = TimeBlockLabel::coding;
                b.state = n % 9 == 4 ? TimeBlockState::needsConfirmation : TimeBlockState::confirmed;
                b.userNote = n % 6 == 0 ? std::optional(QStringLiteral("备注 %1").arg(n)) : std::nullopt;
                if (n % 5 == 0)
                    b.secondaryProjectAllocation = TimeBlockProjectAllocation { project((day + n + 3) % 8), 0.3 };
                state.blocks.push_back(b);
            }
            clock = first.addSecs(14 * 3600);
            repository.save(state);
        }
        clock = now;
        for (int p = 0; p < 3; ++p) {
            ProjectWeeklyContext context;
            context.localWeekStartKey = weekKey;
            context.projectID = project(p).id;
            context.goalText = QStringLiteral("完成第 %1 部分").arg(p);
            context.timeReferenceKind = WeeklyTimeReferenceKind::desired;
            context.durationMinutes = 600;
            context.order = p;
            context.updatedAt = now;
            repository.saveProjectWeeklyContext(context);
        }
        for (int t = 0; t < 12; ++t) {
            ActionTodo todo;
            todo.id = id("bench-todo", t);
            todo.title = QStringLiteral("待办 %1").arg(t);
            todo.address = t < 8 ? ActionTodoAddress::day(todayKey) : ActionTodoAddress::week(weekKey);
            todo.projectID = project(t % 8).id;
            todo.createdAt = todo.updatedAt = todo.stateChangedAt = now;
            repository.saveActionTodo(todo);
        }
    }

    static YearOfDays& shared()
    {
        static YearOfDays data;
        return data;
    }

    IvraTurnRequest turn() const
    {
        IvraTurnRequest request;
        request.conversation = { id("bench-conversation", 0), IvraLens::free(), QStringLiteral("今天"), now, now };
        request.turnID = id("bench-turn", 0);
        IvraMessage message;
        message.id = id("bench-message", 0);
        message.conversationID = request.conversation.id;
        message.turnID = request.turnID;
        message.body = QStringLiteral("今天和这周做了什么，项目 0 和项目 1 怎么样");
        message.createdAt = now;
        request.messages = { message };
        request.surface = { IvraSurfaceContext::Kind::zedeRivi, todayKey, false };
        return request;
    }
};

QJsonObject symbolic(const char* kind)
{
    return { { "kind", kind } };
}

QJsonArray sixQueries()
{
    return { QJsonObject { { "id", "q1" }, { "capability", "timePlacement" }, { "time", symbolic("currentDay") } },
        QJsonObject { { "id", "q2" }, { "capability", "todos" }, { "time", symbolic("currentDay") } },
        QJsonObject { { "id", "q3" }, { "capability", "dailyReview" }, { "time", symbolic("currentDay") } },
        QJsonObject { { "id", "q4" }, { "capability", "weeklyAllocation" }, { "time", symbolic("currentWeek") } },
        QJsonObject { { "id", "q5" }, { "capability", "project" }, { "entityMention", "项目 0" } },
        QJsonObject { { "id", "q6" }, { "capability", "project" }, { "entityMention", "项目 1" },
            { "time", symbolic("currentWeek") } } };
}

IvraPlanResponse sixQueryPlan()
{
    const QJsonObject plan { { "requestId", Json::uuidText(QUuid()) }, { "turnId", Json::uuidText(QUuid()) },
        { "outcome", "evidence" }, { "intent", "回顾今天和本周" }, { "queries", sixQueries() },
        { "provenance", QJsonObject { { "routeVersion", "ivra-query-plan-v1" }, { "modelVersion", "planner-1" } } } };
    return IvraPlanResponse::fromJson(Json::Reader(plan));
}

// Read, merge and encode the plan's evidence, then write the final request's body, as the
// turn thread does over its own read-only connection; every read goes to the store afresh.
void BM_IvraSixQueryPlanEvidence(benchmark::State& state)
{
    YearOfDays& data = YearOfDays::shared();
    auto store = std::make_shared<SQLiteZedeRiviRepository>(SQLiteZedeRiviRepository::ReadOnly { data.path });
    auto source = std::make_shared<RepositoryIvraContextSource>(IvraContextRepository::of(store), calendar());
    const IvraQueryResolver resolver(source, calendar());
    const IvraEvidenceGateway gateway(source);
    const IvraV3RequestBuilder builder(IvraPlanningRequestBuilder(QStringLiteral("zh-Hans"), zone, [] { return now; },
                                           [] { return QUuid::createUuid(); }),
        QStringLiteral("0.2.1"), QStringLiteral("zh-Hans"), zone);
    const IvraTurnRequest turn = data.turn();
    const IvraPlanRequest planRequest = builder.planningBuilder().prepare(turn);
    const IvraQueryResolution resolution = resolver.resolve(sixQueryPlan(), turn.surface, now);
    if (resolution.kind != IvraQueryResolution::Kind::resolved || resolution.plan.queries.size() != 6) {
        state.SkipWithError("the plan did not resolve to six queries");
        return;
    }
    std::size_t sources = 0;
    for (auto _ : state) {
        const IvraEvidenceExecution execution = gateway.execute(resolution.plan, now);
        const IvraContractRequest request = builder.finalRequest(planRequest, execution);
        const QByteArray body = IvraCanonicalProjectionEncoder::canonicalBytes(request.toJson());
        sources = execution.snapshot.sources.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.counters["sources"] = static_cast<double>(sources);
}
BENCHMARK(BM_IvraSixQueryPlanEvidence)->Unit(benchmark::kMillisecond);

QCoreApplication& app()
{
    static int argc = 1;
    static char name[] = "ivra_bench";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    return application;
}

// A whole turn on the turn worker against a loopback service, while a 1 ms probe timer on
// the main thread records the longest gap between its ticks.
void BM_IvraTurnMainThreadGap(benchmark::State& state)
{
    app();
    YearOfDays& data = YearOfDays::shared();
    LoopbackHttpServer server;
    server.setResponder("POST", QStringLiteral("/v1/ivra/plans"), [](const LoopbackHttpServer::Request& request) {
        const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
        QJsonObject plan = sixQueryPlan().toJson();
        plan.insert("requestId", asked.value("requestId"));
        plan.insert("turnId", asked.value("turnId"));
        return LoopbackHttpServer::Answer::json(200, QJsonDocument(plan).toJson(QJsonDocument::Compact));
    });
    server.setResponder("POST", QStringLiteral("/v1/ivra/turns"), [](const LoopbackHttpServer::Request& request) {
        const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
        const QJsonObject answer { { "requestId", asked.value("requestId") }, { "turnId", asked.value("turnId") },
            { "source", "onlineAI" },
            { "segments",
                QJsonArray { QJsonObject { { "kind", "fact" }, { "text", "你今天主要在写存储层。" },
                    { "sourceIds", QJsonArray { "b1" } } } } },
            { "navigation", QJsonArray() },
            { "provenance", QJsonObject { { "routeVersion", "ivra-turns-v1" }, { "modelVersion", "model-a" } } } };
        return LoopbackHttpServer::Answer::json(200, QJsonDocument(answer).toJson(QJsonDocument::Compact));
    });
    IvraTurnWorker worker(IvraDogfoodDependencies::makeTurnAdapter(
        IvraDogfoodConfiguration { server.url(QStringLiteral("/v1/ivra/turns")) },
        std::make_shared<StaticIvraCredentialSource>(QStringLiteral("bench-token")), data.path, calendar(), nullptr,
        [] { return now; }));

    // The longest gap while `busy` holds, the probe ticking every millisecond.
    const auto longestGap = [](const std::function<bool()>& busy) {
        qint64 longest = 0;
        QElapsedTimer clock;
        qint64 last = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 at = clock.nsecsElapsed();
            longest = std::max(longest, at - last);
            last = at;
        });
        clock.start();
        probe.start();
        while (busy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return std::max(longest, clock.nsecsElapsed() - last);
    };

    qint64 longest = 0;
    qint64 idleLongest = 0;
    int failed = 0;
    for (auto _ : state) {
        bool done = false;
        worker.start(data.turn(), [&](const IvraTurnRequest&, const IvraTurnOutcome& outcome) {
            done = true;
            failed += outcome.completion() ? 0 : 1;
        });
        longest = std::max(longest, longestGap([&] { return !done; }));
        // The same probe with no turn running: what the machine's own load adds.
        state.PauseTiming();
        QElapsedTimer idle;
        idle.start();
        idleLongest = std::max(idleLongest, longestGap([&] { return idle.elapsed() < 400; }));
        state.ResumeTiming();
    }
    state.counters["longest_gap_ms"] = static_cast<double>(longest) / 1e6;
    state.counters["idle_longest_gap_ms"] = static_cast<double>(idleLongest) / 1e6;
    if (failed > 0)
        state.SkipWithError("a turn did not complete");
}
BENCHMARK(BM_IvraTurnMainThreadGap)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
