#include "ui/shell/MainWindow.h"
#include "ui/style/AppColor.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(MainWindow, IdentitySizeAndTitle)
{
    MainWindow window;
    EXPECT_EQ(window.objectName(), QStringLiteral("main"));
    // The default is 1180 x 760, but the shell's minimum width of 1280 wins.
    EXPECT_EQ(window.size(), QSize(1280, 760));
    EXPECT_EQ(window.minimumSize(), QSize(1280, 720));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Pallamo"));
}

TEST(MainWindow, PaintsTheCanvasColour)
{
    MainWindow window;
    window.show();
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull());
    for (const QPoint point : { QPoint(0, 0), QPoint(640, 380), QPoint(1279, 759) })
        EXPECT_EQ(image.pixelColor(point).rgb(), QColor(0x0B, 0x0F, 0x12).rgb()) << point.x() << "," << point.y();
    EXPECT_EQ(window.palette().color(QPalette::Window), AppColor::canvas());
}

} // namespace
