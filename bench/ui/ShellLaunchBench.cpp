#include "BenchApplication.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "core/CapturedActivityEvent.h"
#include "core/Json.h"
#include "core/StoredTimestamp.h"
#include "core/diagnostics/RuntimeDiagnostics.h"
#include "persistence/LocalSQLiteDatabase.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/shell/AppShellView.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/ShellPages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

// The window's start on a database that holds a year of captured activity (about 100,000
// events, one every five minutes, as a full year of use writes them), and one switch of
// section. Goals: a painted main window within 400 ms of the store's creation, a section
// switch within 50 ms.

namespace {

constexpr int yearEvents = 100000;
const Calendar shanghai(QStringLiteral("Asia/Shanghai"));

QApplication& application()
{
    return ensureBenchApplication();
}

QDateTime benchNow()
{
    return *shanghai.date(2025, 3, 3, 16, 30);
}

// One database for every run: a year of events up to the benchmark's "now".
struct YearDatabase {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));

    YearDatabase()
    {
        auto diagnostics = std::make_shared<RuntimeDiagnostics>(folder.filePath(QStringLiteral("log")));
        { SQLiteZedeRiviRepository schema(path); }
        LocalSQLiteDatabase db(path, SQLiteOpenMode::readWrite, diagnostics);
        const QDateTime start = benchNow().addDays(-365);
        const int spacing = 365 * 86400 / yearEvents;
        db.transaction([&] {
            db.execute("INSERT OR IGNORE INTO profiles VALUES ('local-profile', 'Local Profile', 'Asia/Shanghai',"
                       " '2024-01-01T00:00:00.000Z', '2024-01-01T00:00:00.000Z')");
            for (int n = 0; n < yearEvents; ++n) {
                const QDateTime at = start.addSecs(qint64(n) * spacing);
                const bool web = n % 3 == 0;
                const QString id = QStringLiteral("EE000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
                db.execute("INSERT INTO activity_events (id, profile_id, event_type, started_at, ended_at, app_name,"
                           " bundle_id, window_title, url, browser_title, idle_seconds, metadata_json, created_at)"
                           " VALUES (?, 'local-profile', ?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?)",
                    { id, web ? QStringLiteral("urlActive") : QStringLiteral("appActive"), StoredTimestamp::format(at),
                        StoredTimestamp::format(at.addSecs(spacing)), web ? QStringLiteral("Firefox") : QStringLiteral("Code"),
                        web ? QStringLiteral("firefox") : QStringLiteral("code"),
                        QString::fromUtf8("周报 %1 - 飞书文档 - 项目复盘与下周计划").arg(n % 40),
                        web ? SQLiteBinding(QStringLiteral("https://docs.example.com/wiki/%1").arg(n % 40)) : SQLiteBinding(),
                        web ? SQLiteBinding(QString::fromUtf8("项目复盘 %1").arg(n % 40)) : SQLiteBinding(),
                        QStringLiteral("{\"titleSource\":\"accessibility\"}"), StoredTimestamp::format(at) });
            }
        });
    }
};

YearDatabase& yearDatabase()
{
    static YearDatabase database;
    return database;
}

AppStore::Environment environment()
{
    AppStore::Environment e;
    const QString path = yearDatabase().path;
    e.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
    e.preferences = PreferenceSuites::inMemory();
    e.clock = [] { return benchNow(); };
    e.calendar = [] { return shanghai; };
    e.startsCapture = false; // this machine's desktop is not part of the measurement
    return e;
}

// Waits for the window's first paint.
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

static void BM_LaunchToFirstPaintedWindow(benchmark::State& state)
{
    application();
    yearDatabase();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        AppStore store(environment());
        MainWindow window;
        window.setShell(new AppShellView(store, ShellPages::standard(), nullptr, &window));
        PaintWatcher watcher;
        window.installEventFilter(&watcher);
        window.show();
        while (!watcher.painted && timer.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!watcher.painted)
            state.SkipWithError("the window was never painted");
        window.removeEventFilter(&watcher);
    }
}
BENCHMARK(BM_LaunchToFirstPaintedWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

static void BM_SectionSwitch(benchmark::State& state)
{
    application();
    AppStore store(environment());
    MainWindow window;
    window.setShell(new AppShellView(store, ShellPages::standard(), nullptr, &window));
    window.show();
    QApplication::processEvents();
    bool toRecords = true;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        store.setSelectedSection(toRecords ? ShellSection::records : ShellSection::zedeRivi);
        window.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        toRecords = !toRecords;
        QApplication::processEvents(); // the old page goes away
    }
}
BENCHMARK(BM_SectionSwitch)->Unit(benchmark::kMillisecond)->UseManualTime();
