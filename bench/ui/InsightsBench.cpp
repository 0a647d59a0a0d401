#include "BenchApplication.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/StoredTimestamp.h"
#include "core/TodayZedeRiviViewState.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/insights/InsightsView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// From "上一周" to the painted insights page on a year-sized database: 41 blocks a day over
// a year (about 15,000) and 100,000 events. Goal: under 100 ms.

namespace {

const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
constexpr int yearEvents = 100000;

QApplication& application()
{
    return ensureBenchApplication();
}

QDateTime benchNow() { return *shanghai.date(2025, 3, 5, 16, 30); }

struct YearFile {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));

    YearFile()
    {
        SQLiteZedeRiviRepository::Environment environment { [] { return benchNow(); }, [] { return shanghai; }, nullptr };
        {
            SQLiteZedeRiviRepository repository(path, environment);
            const Theme project { QUuid(QStringLiteral("60000000-0000-4000-8000-000000000001")), QStringLiteral("写作"),
                ThemeColorToken::research, false };
            for (int day = 365; day >= 0; --day) {
                TodayZedeRiviViewState state;
                state.date = shanghai.addingDays(-day, shanghai.startOfDay(benchNow()));
                state.now = benchNow();
                state.themes = { project }; // stored with the day, as the blocks refer to it
                for (int n = 0; n < 41; ++n) {
                    TimeBlock b;
                    b.id = QUuid(QStringLiteral("70000000-0000-4000-8000-%1").arg(day * 100 + n, 12, 10, QLatin1Char('0')));
                    b.startAt = state.date.addSecs(7 * 3600 + n * 1200);
                    b.endAt = b.startAt.addSecs(1100);
                    b.title = QStringLiteral("写作 %1").arg(n % 9);
                    b.theme = n % 3 ? std::optional(project) : std::nullopt;
                    b.label = n % 2 ? TimeBlockLabel::writing : TimeBlockLabel::coding;
                    b.state = n % 7 ? TimeBlockState::confirmed : TimeBlockState::needsConfirmation;
                    state.blocks.push_back(std::move(b));
                }
                repository.save(state);
            }
        }
        auto diagnostics = std::make_shared<RuntimeDiagnostics>(folder.filePath(QStringLiteral("log")));
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, diagnostics);
        const QDateTime start = benchNow().addDays(-365);
        const int spacing = 365 * 86400 / yearEvents;
        db.transaction([&] {
            for (int n = 0; n < yearEvents; ++n) {
                const QDateTime at = start.addSecs(qint64(n) * spacing);
                db.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                           " bundle_id, window_title, url, browser_title, idle_seconds, metadata_json, created_at)"
                           " VALUES (?, 'local-profile', 'appActive', ?, ?, 'Code', 'code', ?, NULL, NULL, NULL, '{}', ?)",
                    { QStringLiteral("EE000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')),
                        StoredTimestamp::format(at), StoredTimestamp::format(at.addSecs(spacing)),
                        QStringLiteral("周报 %1").arg(n % 40), StoredTimestamp::format(at) });
            }
        });
    }
};

YearFile& yearFile()
{
    static YearFile file;
    return file;
}

class PaintWatcher : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

} // namespace

static void BM_PreviousWeekToPaintedPage(benchmark::State& state)
{
    application();
    AppStore::Environment e;
    const QString path = yearFile().path;
    e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
    e.preferences = PreferenceSuites::inMemory();
    e.clock = [] { return benchNow(); };
    e.calendar = [] { return shanghai; };
    e.startsCapture = false;
    AppStore store(std::move(e));
    InsightsView page(store, {});
    page.resize(1180, 760);
    page.show();
    QApplication::processEvents();
    page.selectRangeKind(InsightRange::week);
    QApplication::processEvents();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        PaintWatcher watcher;
        page.installEventFilter(&watcher);
        page.moveRange(-1);
        page.repaint();
        while (!watcher.painted && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        page.removeEventFilter(&watcher);
        page.selectDate(benchNow()); // back to the current week for the next step, not timed
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PreviousWeekToPaintedPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
