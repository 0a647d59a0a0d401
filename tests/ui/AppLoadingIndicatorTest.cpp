#include "ui/controls/AppLoadingIndicator.h"
#include "ui/style/AppColor.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(AppLoadingIndicator, SquareOfItsControlSize)
{
    int previous = 0;
    for (const AppControlSize size : { AppControlSize::mini, AppControlSize::small, AppControlSize::regular,
             AppControlSize::large, AppControlSize::extraLarge }) {
        AppLoadingIndicator indicator(size);
        EXPECT_EQ(indicator.size().width(), indicator.size().height());
        EXPECT_GT(indicator.size().width(), previous);
        previous = indicator.size().width();
    }
    AppLoadingIndicator indicator(AppControlSize::small);
    indicator.setControlSize(AppControlSize::large);
    EXPECT_EQ(indicator.size(), QSize(AppLoadingIndicator::diameter(AppControlSize::large),
                                    AppLoadingIndicator::diameter(AppControlSize::large)));
}

TEST(AppLoadingIndicator, SpinsOnlyWhileVisible)
{
    AppLoadingIndicator indicator;
    EXPECT_FALSE(indicator.isAnimating());
    indicator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));
    EXPECT_TRUE(indicator.isAnimating());
    const int start = indicator.phase();
    EXPECT_TRUE(QTest::qWaitFor([&] { return indicator.phase() != start; }));
    indicator.hide();
    EXPECT_FALSE(indicator.isAnimating());
}

TEST(AppLoadingIndicator, PaintsInTheLoadingColour)
{
    QWidget host;
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, Qt::black);
    palette.setColor(QPalette::Highlight, Qt::red);
    host.setPalette(palette);
    host.setAutoFillBackground(true);
    AppLoadingIndicator indicator(AppControlSize::regular, &host);
    host.resize(indicator.size());
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    // The brightest spoke is fully opaque: its middle is the token itself.
    const QImage image = host.grab().toImage();
    bool found = false;
    for (int y = 0; y < image.height() && !found; ++y)
        for (int x = 0; x < image.width() && !found; ++x)
            found = image.pixelColor(x, y).rgb() == AppColor::loadingIndicator().rgb();
    EXPECT_TRUE(found);
    EXPECT_FALSE(indicator.focusPolicy() & Qt::TabFocus);
}

} // namespace
