#include "app/focus/FocusSoundOutput.h"
#include "BenchApplication.h"
#include "BenchEventDay.h"
#include "app/focus/FocusStore.h"
#include "app/preferences/PreferenceSuites.h"
#include "app/store/AppStore.h"
#include "capture/ActivitySnapshot.h"
#include "persistence/SQLiteZedeRiviRepository.h"
#include "ui/direction/DirectionEditDrawer.h"
#include "ui/direction/DirectionView.h"
#include "ui/focus/FocusView.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// One keystroke in the direction drawer's name field with 200 directions and the built-in
// labels, its save to a file database included; and the focus page's update after a store
// publish on an 8,000-event day.

namespace {

class SilentSound : public FocusSoundOutput {
public:
    void play(SoundMode) override { }
    void stop() override { }
    void setControl(float, float) override { }
};

struct BenchStore {
    QTemporaryDir folder;
    QDateTime clock = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC);
    std::unique_ptr<AppStore> store;

    BenchStore()
    {
        const QString path = folder.filePath(QStringLiteral("pallamo.sqlite"));
        AppStore::Environment env;
        env.openRepository = [path] { return std::make_shared<SQLiteZedeRiviRepository>(path); };
        env.preferences = PreferenceSuites::inMemory();
        env.sample = [](const QDateTime&, double, bool) -> ActivitySample { return ActivitySnapshot {}; };
        env.clock = [this] { return clock; };
        env.calendar = [] { return Calendar(QStringLiteral("UTC")); };
        env.startsCapture = false;
        env.focusSound = std::make_shared<SilentSound>();
        store = std::make_unique<AppStore>(std::move(env));
    }
};

void DirectionNameKeystroke(benchmark::State& state)
{
    ensureBenchApplication();
    BenchStore bench;
    QUuid first;
    for (int i = 0; i < 200; ++i) {
        const auto id = bench.store->projects().addDirection(
            QStringLiteral("方向 %1").arg(i), ThemeColorToken::focus, i % 4 == 0 ? DirectionKind::boundary : DirectionKind::invest);
        if (i == 0)
            first = *id;
    }
    QWidget window;
    window.resize(1200, 800);
    auto* page = new DirectionView(bench.store->projects(), &window);
    page->resize(window.size());
    window.show();
    page->openDirection(first);
    QApplication::processEvents();
    QLineEdit* field = page->drawer()->nameField();
    field->setFocus();
    const QString base = QStringLiteral("Deep work");
    int n = 0;
    for (auto _ : state) {
        // One typed character: the field's text changes and the store saves it.
        field->setText(base.left(1 + n % base.size()));
        Q_EMIT field->textEdited(field->text());
        ++n;
    }
    if (!bench.store->persistenceState().isActive())
        state.SkipWithError("a save failed");
}
BENCHMARK(DirectionNameKeystroke)->Unit(benchmark::kMillisecond);

void FocusPageUpdateAfterPublish(benchmark::State& state)
{
    ensureBenchApplication();
    BenchStore bench;
    auto flow = bench.store->timeline().todayFlow();
    const QDateTime dayStart(QDate(2026, 3, 5), QTime(3, 0), Qt::UTC);
    appendBenchEvents(flow.activityEvents, dayStart, 8000);
    flow.now = dayStart.addSecs(7999 * 6 + 3);
    bench.store->timeline().setTodayFlow(flow);
    QWidget window;
    window.resize(1200, 900);
    auto* page = new FocusView(*bench.store, &window);
    page->resize(window.size());
    window.show();
    bench.store->focus().startFocus(bench.clock, FocusLaunchContext { QStringLiteral("写周报"), std::nullopt });
    QApplication::processEvents();
    for (auto _ : state)
        page->refresh();
}
BENCHMARK(FocusPageUpdateAfterPublish)->Unit(benchmark::kMillisecond);

} // namespace
