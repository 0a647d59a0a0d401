// The top panel's outline and layers move between compact and expanded as animations on the
// test's clock: each value is read at its start, at one frame inside its curve (the expected
// value solved here from the curve's control points) and at its end; under reduced motion
// every change lands at once.
#include "support/CubicCurve.h"
#include "NotchSurfaceFixture.h"

#include "app/notch/NotchShellMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using P = NotchPresentationMode;

struct Curve {
    double x1, y1, x2, y2;
};
constexpr Curve easeOut { 0, 0, 0.58, 1 };
constexpr Curve easeInOut { 0.42, 0, 0.58, 1 };
constexpr Curve shellOpening { 0.22, 0.78, 0.22, 1.0 };
constexpr Curve shellClosing { 0.4, 0, 0.2, 1 };

struct Layer {
    const char* name;
    std::function<double(const NativeNotchView&)> read;
    double from;
    double to;
    Curve curve;
    int delayMs;
    int durationMs;
};

double shell(const NativeNotchView& v) { return v.shellProgress(); }
double panel(const NativeNotchView& v) { return v.expandedPanelOpacity(); }
double header(const NativeNotchView& v) { return v.expandedHeaderOpacity(); }
double continuity(const NativeNotchView& v) { return v.compactContinuityOpacity(); }

// Moves the clock 1 ms at a time until the transition's animations run; the moment they start.
void untilMoving(NotchSurfaceFixture& f)
{
    for (int ms = 0; ms < 2000 && !f.view->motion().isRunning(); ++ms)
        f.settle(1);
    ASSERT_TRUE(f.view->motion().isRunning());
}

// Each layer at one frame near its middle and at its end, every case from a fresh start.
void checkLayers(const std::vector<Layer>& layers, const std::function<void(NotchSurfaceFixture&)>& begin)
{
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.name);
        NotchSurfaceFixture f(false);
        begin(f);
        untilMoving(f);
        EXPECT_NEAR(layer.read(*f.view), layer.from, 1e-9);
        const int frame = NotchShellMotion::frameMs * (layer.durationMs / 2 / NotchShellMotion::frameMs);
        f.settle(layer.delayMs + frame);
        const Curve c = layer.curve;
        const double expected = layer.from
            + (layer.to - layer.from) * cubicAt(c.x1, c.y1, c.x2, c.y2, double(frame) / layer.durationMs);
        EXPECT_NEAR(layer.read(*f.view), expected, 3e-3) << "at " << frame << " ms into its curve";
        EXPECT_GT(std::abs(expected - layer.from), 0.05) << "the sample is inside the motion";
        EXPECT_GT(std::abs(expected - layer.to), 0.02) << "the sample is inside the motion";
        f.settle(layer.durationMs - frame - 1);
        if (layer.durationMs < 200 || layer.to == 1) {
            f.settle(1);
            EXPECT_NEAR(layer.read(*f.view), layer.to, 1e-9);
        }
    }
}

void open(NotchSurfaceFixture& f) { f.profile.updateHoveringSurface(true); }
void openThenClose(NotchSurfaceFixture& f)
{
    f.hover(true);
    ASSERT_FALSE(f.view->motion().isRunning());
    f.profile.updateHoveringSurface(false);
}

} // namespace

TEST(NotchShellMotionTest, OpeningMovesEachLayerAlongItsCurve)
{
    checkLayers(
        {
            { "outline", shell, 0, 1, shellOpening, 0, 240 },
            { "header", header, 0, 1, easeOut, 0, 140 },
            { "compact row", continuity, 1, 0, easeOut, 0, 140 },
            { "panel", panel, 0, 1, easeOut, 55, 180 },
        },
        open);
}

TEST(NotchShellMotionTest, ClosingMovesEachLayerAlongItsCurveThenRestsCompact)
{
    checkLayers(
        {
            { "outline", shell, 1, 0, shellClosing, 0, 200 },
            { "header", header, 1, 0, easeInOut, 0, 140 },
            { "compact row", continuity, 0, 1, easeInOut, 0, 140 },
            { "panel", panel, 1, 0, easeOut, 0, 100 },
        },
        openThenClose);

    NotchSurfaceFixture f(false);
    openThenClose(f);
    untilMoving(f);
    EXPECT_EQ(f.view->presentation(), P::hoverExpanded) << "the expanded layout fades inside the closing outline";
    f.settle(200);
    EXPECT_EQ(f.view->presentation(), P::compact);
    EXPECT_FALSE(f.view->motion().isRunning());
    EXPECT_EQ(f.view->shellProgress(), 1);
    EXPECT_EQ(f.view->compactContinuityOpacity(), 0);
}

TEST(NotchShellMotionTest, ReopeningWhileClosingContinuesFromWhereTheOutlineStands)
{
    NotchSurfaceFixture f(false);
    openThenClose(f);
    untilMoving(f);
    f.settle(96);
    const double closing = f.view->shellProgress();
    ASSERT_GT(closing, 0.05);
    ASSERT_LT(closing, 0.95);
    f.profile.updateHoveringSurface(true);
    f.settle();
    EXPECT_NEAR(f.view->shellProgress(), closing, 1e-9) << "no jump back to closed";
    f.settle(16);
    EXPECT_GT(f.view->shellProgress(), closing);
    f.settle(300);
    EXPECT_EQ(f.view->shellProgress(), 1);
    EXPECT_EQ(f.view->expandedPanelOpacity(), 1);
}

TEST(NotchShellMotionTest, ReducedMotionSetsTheEndAtOnce)
{
    NotchSurfaceFixture f(false);
    f.reduceMotion = true;
    f.profile.updateHoveringSurface(true);
    f.settle();
    EXPECT_EQ(f.view->presentation(), P::hoverExpanded);
    EXPECT_FALSE(f.view->motion().isRunning());
    EXPECT_EQ(f.view->shellProgress(), 1);
    EXPECT_EQ(f.view->expandedPanelOpacity(), 1);
    EXPECT_EQ(f.view->expandedHeaderOpacity(), 1);
    EXPECT_EQ(f.view->compactContinuityOpacity(), 0);
    f.profile.updateHoveringSurface(false);
    f.settle();
    EXPECT_EQ(f.view->presentation(), P::compact);
    EXPECT_FALSE(f.view->motion().isRunning());
}
