#include "BenchApplication.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ActionFeedbackRepository.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanView.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

Calendar shanghai() { return Calendar(QStringLiteral("Asia/Shanghai")); }

// The week page of Monday 2 March 2026 with 600 recorded blocks, 5,000 todos (a fifth of
// them addressed to the week) and 20 project contexts, each a goal card on the board.
struct BoardOfTwenty {
    QTemporaryDir folder;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(2, 0), Qt::UTC);
    const QString week = QStringLiteral("2026-03-02");
    std::unique_ptr<AppStore> store;
    std::unique_ptr<WeekPlanView> page;

    BoardOfTwenty()
    {
        ensureBenchApplication();
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return clock; }, [] { return shanghai(); },
            nullptr };
        AppStore::Environment env;
        env.openRepository = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.clock = [this] { return clock; };
        env.calendar = [] { return shanghai(); };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
        std::vector<QUuid> projects;
        for (int p = 0; p < 20; ++p)
            projects.push_back(*store->addProject(QStringLiteral("project %1").arg(p), ThemeColorToken::focus));
        std::vector<Theme> themes;
        for (const Direction& direction : store->direction().directions)
            themes.push_back(Theme { direction.id, direction.name, direction.colorToken, false });
        const QDateTime monday = QDateTime(QDate(2026, 3, 2), QTime(1, 0), Qt::UTC); // 09:00 in Shanghai
        for (int day = 0; day < 7; ++day) {
            TodayZedeRiviViewState state;
            state.date = monday.addDays(day).addSecs(3600);
            state.now = state.date;
            state.themes = themes;
            for (int n = day * 86; n < std::min(600, (day + 1) * 86); ++n) {
                TimeBlock block;
                block.id = QUuid::createUuid();
                block.startAt = monday.addDays(day).addSecs((n - day * 86) * 420);
                block.endAt = block.startAt.addSecs(400);
                block.title = QStringLiteral("block %1").arg(n);
                block.theme = themes[static_cast<size_t>(n) % themes.size()];
                state.blocks.push_back(block);
            }
            store->repository()->save(state);
        }
        for (int i = 0; i < 5000; ++i) {
            ActionTodo todo;
            todo.id = QUuid::createUuid();
            todo.title = QStringLiteral("todo %1").arg(i);
            todo.projectID = projects[static_cast<size_t>(i) % projects.size()];
            todo.address = i % 5 == 0 ? ActionTodoAddress::week(week)
                                      : ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(clock.addDays(-(i % 40)), shanghai()));
            todo.createdAt = todo.updatedAt = todo.stateChangedAt = clock.addSecs(-i * 60);
            store->actionFeedbackRepository()->saveActionTodo(todo);
        }
        store->reloadWeekPlan(week, clock, shanghai());
        for (int p = 0; p < 20; ++p)
            store->createWeekPlanGoal(QStringLiteral("goal %1").arg(p), projects[static_cast<size_t>(p)],
                WeeklyTimeReferenceKind::desired, 240, clock);
        store->setWeekPlanMode(WeekPlanMode::plan);
        page = std::make_unique<WeekPlanView>(*store);
        page->resize(1280, 800);
        page->show();
        QApplication::processEvents();
    }
};

// The last card dropped before the first: the move is written and the board repainted.
void WeekPlanBoardDrop(benchmark::State& state)
{
    static BoardOfTwenty board;
    WeekPlanBoardView* view = board.page->board();
    for (auto _ : state) {
        const auto cards = board.store->weekPlanDirectionContexts();
        delete board.page->drag().begin(cards.back().projectID);
        view->entered(cards.front().projectID);
        view->performDrop(cards.front().projectID);
        view->repaint();
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(WeekPlanBoardDrop)->Unit(benchmark::kMillisecond);
