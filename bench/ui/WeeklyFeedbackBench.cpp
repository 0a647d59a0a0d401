#include "BenchApplication.h"

#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/weeklyfeedback/WeeklyFeedbackGrowingTextEdit.h"
#include "ui/weeklyfeedback/WeeklyFeedbackJudgmentEditor.h"

#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

namespace {

// One keystroke in a 2,000-character judgment: the store saves the judgment to the database
// file in the temporary folder and publishes it, the editor re-reads the other drafts, the
// field is measured again and repainted. Typing and erasing alternate so the text keeps its length.
void WeeklyFeedbackJudgmentKeystroke(benchmark::State& state)
{
    ensureBenchApplication();
    QTemporaryDir folder;
    const Calendar utc(QStringLiteral("UTC"));
    QDateTime clock(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    AppStore::Environment env;
    const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
    env.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
    env.preferences = PreferenceSuites::inMemory();
    env.clock = [&clock] { return clock; };
    env.calendar = [utc] { return utc; };
    env.startsCapture = false;
    AppStore store(std::move(env));
    store.weekPlan().setWeekPlanMode(WeekPlanMode::feedback);
    QString text;
    while (text.size() < 2000)
        text += QStringLiteral("这一周我把上午留给写作，下午处理沟通。");
    text.truncate(2000);
    auto judgment = store.weekPlan().weeklyFeedback();
    judgment.keptJudgment = text;
    store.weekPlan().persistWeeklyFeedback(judgment);
    WeeklyFeedbackJudgmentEditor editor(store.weekPlan());
    editor.resize(700, 900);
    editor.show();
    QApplication::processEvents();
    auto* field = editor.field(WeeklyFeedbackField::keptJudgment);
    QTextCursor cursor(field->document());
    cursor.setPosition(1000);
    field->setTextCursor(cursor);
    bool typing = true;
    for (auto _ : state) {
        clock = clock.addMSecs(1);
        QKeyEvent key(QEvent::KeyPress, typing ? Qt::Key_X : Qt::Key_Backspace, Qt::NoModifier,
            typing ? QStringLiteral("x") : QString());
        QApplication::sendEvent(field, &key);
        field->repaint();
        typing = !typing;
        benchmark::DoNotOptimize(field->height());
    }
    state.counters["characters"] = static_cast<double>(store.weekPlan().weeklyFeedback().keptJudgment->size());
}
BENCHMARK(WeeklyFeedbackJudgmentKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
