#include "core/Calendar.h"
#include "BenchApplication.h"
#include "core/TodayZedeRiviViewState.h"
#include "ui/today/NativeTimelineDocumentView.h"
#include "ui/today/NativeTimelineSnapshotBuilder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const Calendar& calendar()
{
    static const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    return shanghai;
}

QUuid uuid(int kind, int n)
{
    return QUuid(QStringLiteral("%1-0000-0000-0000-%2")
                     .arg(kind, 8, 10, QLatin1Char('0'))
                     .arg(n, 12, 10, QLatin1Char('0')));
}

// A heavy day: 300 blocks of 4.8 minutes back to back, every state, two projects sharing
// some, and 8,000 stretches of activity of 10.8 seconds with up to three applications.
const TodayZedeRiviViewState& heavyDay()
{
    static const TodayZedeRiviViewState flow = [] {
        TodayZedeRiviViewState day;
        const QDateTime start = *calendar().date(2026, 3, 5, 3, 0);
        day.date = *calendar().date(2026, 3, 5, 12, 0);
        day.now = start.addSecs(23 * 3600);
        const Theme alpha { uuid(9, 1), QStringLiteral("Pallamo"), ThemeColorToken::research, false };
        const Theme beta { uuid(9, 2), QStringLiteral("写作"), ThemeColorToken::orange, false };
        day.themes = { alpha, beta };
        const TimeBlockState states[] = { TimeBlockState::confirmed, TimeBlockState::needsConfirmation,
            TimeBlockState::idle, TimeBlockState::mergeSuggested, TimeBlockState::deviated };
        for (int i = 0; i < 300; ++i) {
            TimeBlock block;
            block.id = uuid(1, i);
            block.startAt = start.addSecs(i * 288);
            block.endAt = start.addSecs((i + 1) * 288);
            block.state = states[i % 5];
            block.title = QStringLiteral("整理 Pallamo 时间轴第 %1 段").arg(i);
            block.statusText = QStringLiteral("可与上一段合并");
            block.theme = i % 3 == 0 ? std::optional<Theme>() : alpha;
            if (i % 4 == 0)
                block.secondaryProjectAllocation = TimeBlockProjectAllocation { beta, 0.35 };
            if (block.state == TimeBlockState::idle)
                block.confirmationOptions = { QStringLiteral("跳过"), QStringLiteral("轻量补录") };
            day.blocks.push_back(std::move(block));
        }
        for (int i = 0; i < 8000; ++i) {
            ActivityEvent event;
            event.id = uuid(2, i);
            event.startAt = start.addMSecs(static_cast<qint64>(i) * 10800);
            event.endAt = start.addMSecs(static_cast<qint64>(i + 1) * 10800);
            event.appName = QStringLiteral("Code · Firefox");
            event.durationText = QStringLiteral("10s");
            event.apps = { ActivityEventApp { QStringLiteral("Code"), QStringLiteral("code"), {}, 8 },
                ActivityEventApp { QStringLiteral("Firefox"), QStringLiteral("firefox"), {}, 2 } };
            day.activityEvents.push_back(std::move(event));
        }
        return day;
    }();
    return flow;
}

NativeTimelineSnapshot heavySnapshot()
{
    const auto& day = heavyDay();
    return NativeTimelineSnapshotBuilder::make({ &day, day.now, true, {}, 0 }, calendar());
}

void TimelineSnapshotBuild(benchmark::State& state)
{
    ensureBenchApplication();
    const auto& day = heavyDay();
    for (auto _ : state) {
        auto snapshot = NativeTimelineSnapshotBuilder::make({ &day, day.now, true, {}, 0 }, calendar());
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(TimelineSnapshotBuild)->Unit(benchmark::kMillisecond);

void TimelineFullDocumentPaint(benchmark::State& state)
{
    ensureBenchApplication();
    const double scale = static_cast<double>(state.range(0));
    NativeTimelineDocumentView view(calendar());
    view.setViewportWidth(632);
    const auto snapshot = heavySnapshot();
    for (auto _ : state) {
        view.update(snapshot);
        view.applyGeometry(scale);
        QImage image(632, static_cast<int>(std::ceil(snapshot.documentHeight(scale))),
            QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        view.paintDocument(painter, QRectF(0, 0, 632, image.height()));
        painter.end();
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(TimelineFullDocumentPaint)->Arg(96)->Arg(240)->Unit(benchmark::kMillisecond);

// One frame of the selection zoom: the whole geometry pass, then the visible part painted.
void TimelineZoomFrame(benchmark::State& state)
{
    ensureBenchApplication();
    NativeTimelineDocumentView view(calendar());
    view.setViewportWidth(632);
    view.update(heavySnapshot());
    QImage frame(632, 800, QImage::Format_ARGB32_Premultiplied);
    double scale = 96;
    double step = 6;
    for (auto _ : state) {
        scale += step;
        if (scale >= 240 || scale <= 96)
            step = -step;
        view.applyGeometry(scale);
        const double top = NativeTimelineGeometry::y(
            view.snapshot()->dayStart.addSecs(11 * 3600), view.snapshot()->dayStart, scale);
        QPainter painter(&frame);
        painter.translate(0, -top);
        view.paintDocument(painter, QRectF(0, top, 632, 800));
        painter.end();
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(TimelineZoomFrame)->Unit(benchmark::kMillisecond);

// The geometry pass alone, to tell its share of a frame from the paint's.
void TimelineZoomGeometry(benchmark::State& state)
{
    ensureBenchApplication();
    NativeTimelineDocumentView view(calendar());
    view.setViewportWidth(632);
    view.update(heavySnapshot());
    double scale = 96;
    double step = 6;
    for (auto _ : state) {
        scale += step;
        if (scale >= 240 || scale <= 96)
            step = -step;
        view.applyGeometry(scale);
    }
}
BENCHMARK(TimelineZoomGeometry)->Unit(benchmark::kMillisecond);

} // namespace
