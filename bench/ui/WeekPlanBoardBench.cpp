#include "BenchApplication.h"
#include "app/weekplan/WeekPlanStore.h"

#include "../support/PlannedWeek.h"
#include "ui/weekplan/WeekPlanBoardView.h"
#include "ui/weekplan/WeekPlanDrag.h"
#include "ui/weekplan/WeekPlanView.h"

#include <QMimeData>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The week page of the planned week (bench/support/PlannedWeek.h), each context a goal card.
struct BoardOfTwenty {
    bool application = (ensureBenchApplication(), true);
    PlannedWeek week { QDateTime(QDate(2026, 3, 5), QTime(2, 0), Qt::UTC) };
    AppStore* store = week.store.get();
    std::unique_ptr<WeekPlanView> page;

    BoardOfTwenty()
    {
        store->weekPlan().setWeekPlanMode(WeekPlanMode::plan);
        page = std::make_unique<WeekPlanView>(*store);
        page->resize(1280, 800);
        page->show();
        QApplication::processEvents();
    }
};

// The last card dropped before the first: the move is written and the board repainted.
void WeekPlanBoardDrop(benchmark::State& state)
{
    // Never destroyed: at exit the application and Qt's thread data are gone before statics.
    static BoardOfTwenty& board = *new BoardOfTwenty;
    WeekPlanBoardView* view = board.page->board();
    for (auto _ : state) {
        const auto cards = board.store->weekPlan().weekPlanDirectionContexts();
        delete board.page->drag().begin(cards.back().projectID);
        view->entered(cards.front().projectID);
        view->performDrop(cards.front().projectID);
        view->repaint();
        QApplication::processEvents();
    }
}

} // namespace

BENCHMARK(WeekPlanBoardDrop)->Unit(benchmark::kMillisecond);
