// The first-run backdrop's two curves are blurred wide: across a curve the light rises and
// falls smoothly over tens of pixels, with no edge where a stroke would start.
#include "ui/onboarding/OnboardingStoryView.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(OnboardingBackdrop, ItsCurvesAreBlurredWide)
{
    const QSize size(1200, 760);
    QImage picture(size, QImage::Format_RGB32);
    QImage cache;
    {
        QPainter painter(&picture);
        OnboardingBackdrop::paint(painter, size, cache);
    }
    // A row through both curves, above where they leave the bottom edge; the blue channel, in
    // which the curves' colours stand out of the canvas.
    const int y = int(size.height() * 0.8);
    std::vector<double> light;
    for (int x = 0; x < size.width(); ++x)
        light.push_back(qBlue(picture.pixel(x, y)));
    const auto [low, high] = std::minmax_element(light.begin(), light.end());
    ASSERT_GT(*high - *low, 6) << "the curves show";
    // The steepest rise over 16 pixels stays a small part of the whole: a stroke with a hard
    // (or barely softened) edge rises most of the way there at once, a blur of 28 or 42 at
    // most a quarter.
    double steepest = 0;
    for (std::size_t x = 16; x < light.size(); ++x)
        steepest = std::max(steepest, std::abs(light[x] - light[x - 16]));
    EXPECT_LE(steepest, (*high - *low) / 4) << "steepest " << steepest << " of " << (*high - *low);
}

} // namespace
