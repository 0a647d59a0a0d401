#include "BenchApplication.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/dayplan/DayPlanReminderEditing.h"

#include <QApplication>
#include <QLayout>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QTextCursor>

#include <benchmark/benchmark.h>

// The day plan board: building and laying out a day with a core todo and 40 tasks, and
// restyling a 5,000-character reminder after one keystroke.

namespace {

struct FortyTasks {
    QTemporaryDir folder;
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime now = *calendar.date(2026, 3, 5, 10, 0);
    std::unique_ptr<AppStore> store;

    FortyTasks()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        const SQLiteZedeRiviRepository::Environment environment { [this] { return now; },
            [this] { return calendar; }, nullptr };
        AppStore::Environment env;
        env.openRepository
            = [path, environment] { return std::make_shared<SQLiteZedeRiviRepository>(path, environment); };
        env.preferences = PreferenceSuites::inMemory();
        env.sample = [](const QDateTime&, double, bool) { return ActivitySample {}; };
        env.clock = [this] { return now; };
        env.calendar = [this] { return calendar; };
        env.startsCapture = false;
        store = std::make_unique<AppStore>(std::move(env));
        store->dayPlan().createDayPlanTodo(QStringLiteral("核心任务"), std::nullopt, DayPlanDestination::core, now, now, calendar);
        for (int i = 0; i < 40; ++i)
            store->dayPlan().createDayPlanTodo(QStringLiteral("任务 %1：整理并回复评审意见").arg(i), std::nullopt,
                DayPlanDestination::task, now, now, calendar);
    }

    DayPlanBoardInputs inputs()
    {
        DayPlanBoardInputs in;
        in.draggingTodoID = [] { return std::optional<QUuid>(); };
        in.setDraggingTodoID = [](std::optional<QUuid>) {};
        in.dragTarget = [] { return std::optional<DayPlanDragTarget>(); };
        in.setDragTarget = [](std::optional<DayPlanDragTarget>) {};
        in.flashedTodoID = [] { return std::optional<QUuid>(); };
        in.selectedDate = [this] { return calendar.startOfDay(now); };
        in.displayMode = [] { return DayPlanDisplayMode::day; };
        in.isPlanEditable = [] { return true; };
        in.isViewingToday = [] { return true; };
        return in;
    }
};

void DayPlanBoardBuildFortyTasks(benchmark::State& state)
{
    ensureBenchApplication();
    static FortyTasks day;
    for (auto _ : state) {
        DayPlanBoardView board(*day.store, day.inputs());
        board.resize(1200, 800);
        board.layout()->activate();
        board.dayPanel()->layout()->activate();
        benchmark::DoNotOptimize(board.taskCards().size());
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(DayPlanBoardBuildFortyTasks)->Unit(benchmark::kMillisecond);

QString reminderOf(int characters)
{
    const QString lines[] = { QStringLiteral("# 每日提醒"), QStringLiteral("- **先做**最重要的一件事"),
        QStringLiteral("1. 不要 *同时* 开三件事"), QStringLiteral("> 知行合一"),
        QStringLiteral("看一下 [计划](https://example.org/plan) 和 `todo` 列表") };
    QString text;
    for (int i = 0; text.size() < characters; ++i)
        text += lines[i % 5] + u'\n';
    return text.left(characters);
}

void DayPlanReminderRestyleAfterKeystroke(benchmark::State& state)
{
    ensureBenchApplication();
    DayPlanReminderMarkdownTextEditor editor;
    editor.resize(700, 360);
    editor.setValue(reminderOf(5000));
    QTextCursor cursor(editor.document());
    cursor.setPosition(2500);
    editor.setTextCursor(cursor);
    for (auto _ : state) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QApplication::sendEvent(&editor, &key); // restyles as the user's typing does
        benchmark::DoNotOptimize(editor.document()->characterCount());
    }
}
BENCHMARK(DayPlanReminderRestyleAfterKeystroke)->Unit(benchmark::kMicrosecond);

void DayPlanReminderRestyleWhole(benchmark::State& state)
{
    ensureBenchApplication();
    DayPlanReminderMarkdownTextEditor editor;
    editor.resize(700, 360);
    editor.setValue(reminderOf(5000));
    for (auto _ : state) {
        editor.highlighter()->rehighlight();
        editor.applyBlockFormats();
        benchmark::DoNotOptimize(editor.document()->characterCount());
    }
}
BENCHMARK(DayPlanReminderRestyleWhole)->Unit(benchmark::kMillisecond);

} // namespace
