#include "BenchApplication.h"
#include "BenchEventDay.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "capture/ActivitySnapshot.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/dailyclose/DailyHandoffView.h"
#include "ui/dailyclose/DailyHandoffWritingFields.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

// The daily handoff page: one keystroke into a 2,000-character progress field with 30 queued
// items and 300 todos, through the draft's save to a file database and the repaint; and the
// page's first paint on an 8,000-event day.

namespace {

struct BenchStore {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("UTC") };
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(21, 0), Qt::UTC);
    std::unique_ptr<AppStore> store;

    BenchStore()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        AppStore::Environment env;
        env.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        env.preferences = PreferenceSuites::inMemory();
        env.sample = [](const QDateTime&, double, bool) -> ActivitySample { return ActivitySnapshot {}; };
        env.clock = [this] { return clock; };
        env.calendar = [this] { return calendar; };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
    }

    // 300 todos, half of the day and half of tomorrow; the close begun with 30 of them queued.
    void beginWithQueue()
    {
        std::vector<ActionTodo> todos;
        for (int i = 0; i < 300; ++i) {
            ActionTodo t;
            t.id = QUuid::createUuid();
            t.title = QStringLiteral("待办 %1").arg(i);
            t.address = ActionTodoAddress::day(ActionFeedbackCalendar::dayKey(clock.addDays(i % 2), calendar));
            t.createdAt = t.updatedAt = t.stateChangedAt = clock.addSecs(-i);
            todos.push_back(t);
        }
        store->actionFeedbackRepository()->saveActionTodos(todos);
        store->dayPlan().setActionTodos(store->actionFeedbackRepository()->loadActionTodos());
        store->dailyClose().beginDailyHandoff(clock, calendar);
        for (int i = 0; i < 30; ++i)
            store->dailyClose().addDailyReviewTodo(todos[std::size_t(2 * i + 1)].id, DayPlanDestination::task, DailyCloseStore::dailyReviewQueueEnd);
    }
};

void DailyHandoffProgressKeystroke(benchmark::State& state)
{
    ensureBenchApplication();
    BenchStore bench;
    bench.beginWithQueue();
    auto draft = *bench.store->dailyClose().dailyHandoffDraft();
    draft.progressDecision = DailyProgressDecision::makeText(QString(2000, QChar(u'进')));
    bench.store->dailyClose().setDailyHandoffDraft(draft);
    DailyHandoffView page(*bench.store, {});
    page.resize(1440, 900);
    page.show();
    QApplication::processEvents();
    auto* editor = page.writingFields()->progressField()->editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    bool typing = true;
    for (auto _ : state) {
        // One key: a character typed, or taken back, then the screen brought up to date.
        if (typing)
            editor->insertPlainText(QStringLiteral("字"));
        else
            editor->textCursor().deletePreviousChar();
        typing = !typing;
        QApplication::processEvents();
    }
    if (!bench.store->persistenceState().isActive())
        state.SkipWithError("a save failed");
}
BENCHMARK(DailyHandoffProgressKeystroke)->Unit(benchmark::kMillisecond);

void DailyHandoffFirstPaint(benchmark::State& state)
{
    ensureBenchApplication();
    BenchStore bench;
    auto flow = bench.store->timeline().todayFlow();
    const QDateTime dayStart(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC);
    appendBenchEvents(flow.activityEvents, dayStart, 8000);
    for (int i = 0; i < 60; ++i) {
        TimeBlock b;
        b.id = QUuid::createUuid();
        b.title = QStringLiteral("时间块 %1").arg(i);
        b.startAt = dayStart.addSecs(i * 800);
        b.endAt = b.startAt.addSecs(780);
        b.state = TimeBlockState::confirmed;
        flow.blocks.push_back(b);
    }
    flow.date = dayStart;
    flow.now = bench.clock;
    bench.store->timeline().setTodayFlow(flow);
    bench.beginWithQueue();
    for (auto _ : state) {
        DailyHandoffView page(*bench.store, {});
        page.resize(1440, 900);
        benchmark::DoNotOptimize(page.grab());
    }
}
BENCHMARK(DailyHandoffFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace
