#include "BenchApplication.h"

#include "ui/onboarding/OnboardingResources.h"
#include "ui/onboarding/OnboardingWelcomeScene.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

// One frame of the welcome at 800 × 520, painted offscreen, at a moment of the opening
// (the axis, traces and fragments), of the portrait's forming and of the copy.
void BM_WelcomeFrame(benchmark::State& state)
{
    ensureBenchApplication();
    const double progress = double(state.range(0)) / 67.0;
    const std::optional<QImage> portrait = OnboardingResources::portrait();
    QImage frame(800, 520, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::transparent);
        QPainter painter(&frame);
        OnboardingWelcomePainting::paint(painter, progress, false, portrait);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_WelcomeFrame)->Arg(20)->Arg(44)->Arg(62)->Arg(67)->Unit(benchmark::kMicrosecond);

} // namespace
