#include "BenchApplication.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanView.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

Calendar shanghai() { return Calendar(QStringLiteral("Asia/Shanghai")); }

// The week page with 20 goal cards on the board.
struct BoardOfTwenty {
    QTemporaryDir folder;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(2, 0), Qt::UTC);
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
        for (int p = 0; p < 20; ++p) {
            const auto id = store->addProject(QStringLiteral("project %1").arg(p), ThemeColorToken::focus);
            store->createWeekPlanGoal(QStringLiteral("goal %1").arg(p), *id, WeeklyTimeReferenceKind::desired, 240, clock);
        }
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
