#include "core/Calendar.h"
#include "BenchApplication.h"
#include "core/recognition/EventLabelRecognitionRuleCatalog.h"
#include "ui/records/RecordsEventModel.h"
#include "ui/records/RecordsListProjection.h"

#include "../timeline/SyntheticDay.h"

#include <QApplication>
#include <QImage>
#include <QListView>

#include <benchmark/benchmark.h>

// The 记录 list over an 8,000-event day: opening it to painted rows, one search keystroke
// and one capture update, each to the repainted list.

namespace {

struct RecordsDay {
    Calendar calendar { QStringLiteral("Asia/Shanghai") };
    QDateTime dayStart = *calendar.date(2026, 3, 5, 3, 0);
    std::vector<CapturedActivityEvent> events
        = BenchDay::syntheticDay(8000, dayStart, BenchDay::linuxTasks());
    AppCategoryCatalog catalog { EventLabelRecognitionRuleCatalog::rules() };
    RecordsListFormat format { QStringLiteral("zh_CN"), QStringLiteral("Asia/Shanghai") };
    QDateTime now = dayStart.addSecs(20 * 3600);
};

struct RecordsScreen {
    RecordsEventModel model;
    RecordsEventDelegate delegate;
    QListView view;
    QImage image { 1100, 700, QImage::Format_ARGB32_Premultiplied };

    RecordsScreen()
    {
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.setUniformItemSizes(false);
        view.resize(1100, 700);
    }
    void paint()
    {
        view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
};

void RecordsOpen(benchmark::State& state)
{
    ensureBenchApplication();
    RecordsDay day;
    for (auto _ : state) {
        RecordsScreen screen;
        screen.model.setContent(
            RecordsListProjector::project(day.events, QString(), day.now, day.catalog, day.format), true,
            false, day.format.date(day.dayStart));
        screen.paint();
    }
}
BENCHMARK(RecordsOpen)->Unit(benchmark::kMillisecond);

void RecordsSearchKeystroke(benchmark::State& state)
{
    ensureBenchApplication();
    RecordsDay day;
    RecordsScreen screen;
    screen.model.setContent(
        RecordsListProjector::project(day.events, QStringLiteral("cod"), day.now, day.catalog, day.format),
        true, true, QStringLiteral("day"));
    bool longer = true;
    for (auto _ : state) {
        const QString query = longer ? QStringLiteral("code") : QStringLiteral("cod");
        longer = !longer;
        screen.model.setContent(
            RecordsListProjector::project(day.events, query, day.now, day.catalog, day.format), true, true,
            QStringLiteral("day"));
        screen.paint();
    }
}
BENCHMARK(RecordsSearchKeystroke)->Unit(benchmark::kMillisecond);

void RecordsCaptureUpdate(benchmark::State& state)
{
    ensureBenchApplication();
    RecordsDay day;
    RecordsScreen screen;
    screen.model.setContent(
        RecordsListProjector::project(day.events, QString(), day.now, day.catalog, day.format), true, false,
        QStringLiteral("day"));
    int tick = 0;
    for (auto _ : state) {
        // The open last event grows by one capture.
        day.events.back().endedAt.reset();
        day.now = day.now.addSecs(5);
        ++tick;
        screen.model.setContent(
            RecordsListProjector::project(day.events, QString(), day.now, day.catalog, day.format), true,
            false, QStringLiteral("day"));
        screen.paint();
    }
    benchmark::DoNotOptimize(tick);
}
BENCHMARK(RecordsCaptureUpdate)->Unit(benchmark::kMillisecond);

} // namespace
