#include "ui/controls/OutlinedControl.h"
#include "ui/drawer/DrawerPainting.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A square whose outline lies on its frame's edge, over a translucent fill.
class Square : public QWidget, public OutlinedControl {
public:
    using QWidget::QWidget;
    static QColor fill() { return QColor(255, 255, 255, 64); }
    static QColor stroke() { return QColor(255, 0, 0); }
    void paintOutlinedShape(QPainter& painter) const override
    {
        DrawerPainting::roundedRectOnEdge(painter, QRectF(rect()), 0, fill(), stroke());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        paintOutlinedShape(painter);
    }
};

} // namespace

// The ancestor paints the outline's outer half beside the control, and only that: the fill
// inside is drawn once, by the control.
TEST(OutlinedControl, TheAncestorPaintsTheOuterHalfAndLeavesTheInsideToTheControl)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette black = window.palette();
    black.setColor(QPalette::Window, Qt::black);
    window.setPalette(black);
    window.resize(80, 60);
    auto* square = new Square(&window);
    square->setGeometry(20, 20, 30, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The first paint registers the square; the window then repaints around it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QImage shot = window.grab().toImage();
        return qRed(shot.pixel(19, 30)) > 0;
    })) << "the outer half beside the left edge";
    const QImage shot = window.grab().toImage();
    EXPECT_GT(qRed(shot.pixel(35, 40)), 0) << "the outer half below the bottom edge";
    EXPECT_EQ(shot.pixelColor(17, 30), QColor(Qt::black)) << "nothing further out";
    QImage once(1, 1, QImage::Format_ARGB32_Premultiplied);
    once.fill(Qt::black);
    {
        QPainter painter(&once);
        painter.fillRect(once.rect(), Square::fill());
    }
    EXPECT_EQ(shot.pixelColor(35, 30), once.pixelColor(0, 0)) << "the translucent fill is laid once";
}
