#include "ui/controls/OutlinedControl.h"
#include "ui/OutlinePixels.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/notch/NotchShapes.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A square whose outline lies on its frame's edge, over a translucent fill.
class Square : public QWidget, public OutlinedControl {
public:
    using QWidget::QWidget;
    static QColor fill() { return QColor(255, 255, 255, 64); }
    static QColor stroke() { return QColor(255, 0, 0); }
    void paintOutlinedShape(QPainter& painter) const override
    {
        DrawerPainting::roundedRect(painter, QRectF(rect()), 0, fill(), stroke());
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

// At a scale of 2 the ancestor paints the outline's outer half beside the control, and only
// that: the fill inside is drawn once, by the control.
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
    const QImage shot = renderedAt(&window, 2);
    EXPECT_EQ(shot.pixelColor(39, 60), Square::stroke()) << "the outer half beside the left edge";
    EXPECT_EQ(shot.pixelColor(70, 80), Square::stroke()) << "the outer half below the bottom edge";
    EXPECT_EQ(shot.pixelColor(38, 60), QColor(Qt::black)) << "nothing further out";
    QImage once(1, 1, QImage::Format_ARGB32_Premultiplied);
    once.fill(Qt::black);
    {
        QPainter painter(&once);
        painter.fillRect(once.rect(), Square::fill());
    }
    EXPECT_EQ(shot.pixelColor(70, 60), once.pixelColor(0, 0)) << "the translucent fill is laid once";
}

namespace {

// A 1-point outline seen along one edge, in device pixels from the edge (0 the first pixel
// inside, -1 the last outside): which of them the line covers.
struct EdgeRow {
    const char* painter;
    qreal scale;
    OutlineStroke::Lie lie;
    std::vector<int> lit; // the line's pixels
    std::vector<int> clear; // neighbours it must leave alone
};

// A bordered button of the shell, its frame at (20, 20) in a black window.
ShellButton* borderedButton(QWidget* window)
{
    ShellButton::Look look = ShellButton::plainLook(Qt::white);
    look.border = Square::stroke();
    look.radius = 0;
    look.fixedHeight = 20;
    auto* button = new ShellButton(QString(), QString(), look, window);
    button->setGeometry(20, 20, 30, 20);
    // Its focus ring would lie over the outline.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

// The one outline rule of every shared painter: a 1-point line on the edge takes the one row
// inside it at a scale of 1 (crisp, not two rows at half strength) and is centred on the edge at
// a scale of 2, one device pixel out and one in; a line said to lie inside lies inside at both.
TEST(OutlineRule, OneLinePerEdgeAtEveryScale)
{
    const QColor stroke = Square::stroke();
    const std::vector<EdgeRow> rows {
        { "strokeRounded", 1, OutlineStroke::Lie::onEdge, { 0 }, { -1, 1 } },
        { "strokeRounded", 2, OutlineStroke::Lie::onEdge, { -1, 0 }, { -2, 1 } },
        { "strokeRounded", 2, OutlineStroke::Lie::inside, { 0, 1 }, { -1, 2 } },
        { "strokeRounded", 1.5, OutlineStroke::Lie::onEdge, { 0 }, { -1 } },
        { "roundedRect", 1, OutlineStroke::Lie::onEdge, { 0 }, { -1, 1 } },
        { "roundedRect", 2, OutlineStroke::Lie::onEdge, { -1, 0 }, { -2, 1 } },
        { "roundedRect", 1, OutlineStroke::Lie::inside, { 0 }, { -1, 1 } },
        { "roundedRect", 2, OutlineStroke::Lie::inside, { 0, 1 }, { -1, 2 } },
        { "outlined control", 1, OutlineStroke::Lie::onEdge, { 0 }, { -1, 1 } },
        { "outlined control", 2, OutlineStroke::Lie::onEdge, { -1, 0 }, { -2, 1 } },
        { "shell button", 1, OutlineStroke::Lie::onEdge, { 0 }, { -1, 1 } },
        { "shell button", 2, OutlineStroke::Lie::onEdge, { -1, 0 }, { -2, 1 } },
        { "strokePath", 1, OutlineStroke::Lie::onEdge, { 0 }, { -1, 1 } },
        { "strokePath", 2, OutlineStroke::Lie::onEdge, { -1, 0 }, { -2, 1 } },
    };
    for (const EdgeRow& row : rows) {
        SCOPED_TRACE(std::string(row.painter) + " at " + std::to_string(row.scale)
            + (row.lie == OutlineStroke::Lie::inside ? " inside" : " on the edge"));
        const QString kind = QString::fromLatin1(row.painter);
        const QRectF shape(20, 20, 30, 20);
        QImage shot;
        if (kind == u"strokeRounded" || kind == u"roundedRect" || kind == u"strokePath") {
            shot = QImage((QSizeF(80, 60) * row.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
            shot.setDevicePixelRatio(row.scale);
            shot.fill(Qt::black);
            QPainter painter(&shot);
            if (kind == u"strokeRounded") {
                ShellPainting::strokeRounded(painter, shape, 0, stroke, 1, row.lie);
            } else if (kind == u"strokePath") {
                QPainterPath path;
                path.addRect(shape);
                OutlineStroke::strokePath(painter, path, stroke);
            } else
                DrawerPainting::roundedRect(painter, shape, 0, Square::fill(), stroke, 1, row.lie);
        } else {
            QWidget window;
            window.setAutoFillBackground(true);
            QPalette black = window.palette();
            black.setColor(QPalette::Window, Qt::black);
            window.setPalette(black);
            window.resize(80, 60);
            if (kind == u"shell button")
                borderedButton(&window);
            else
                (new Square(&window))->setGeometry(shape.toRect());
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
            shot = renderedAt(&window, row.scale);
        }
        // Along the left edge and along the bottom edge, half-way along each.
        const int edgeLeft = int(std::lround(shape.left() * row.scale));
        const int edgeBottom = int(std::lround((shape.bottom()) * row.scale)) - 1;
        const int midY = int(shape.center().y() * row.scale);
        const int midX = int(shape.center().x() * row.scale);
        for (int d : row.lit) {
            EXPECT_EQ(shot.pixelColor(edgeLeft + d, midY), stroke) << "left edge, pixel " << d;
            EXPECT_EQ(shot.pixelColor(midX, edgeBottom - d), stroke) << "bottom edge, pixel " << d;
        }
        for (int d : row.clear) {
            EXPECT_NE(shot.pixelColor(edgeLeft + d, midY), stroke) << "left edge, pixel " << d;
            EXPECT_NE(shot.pixelColor(midX, edgeBottom - d), stroke) << "bottom edge, pixel " << d;
            if (d < 0)
                EXPECT_EQ(shot.pixelColor(edgeLeft + d, midY), QColor(Qt::black)) << "outside, pixel " << d;
        }
    }
}

// The top panel's border, stroked along its own top-anchored outline, lies as every 1-point
// outline does: on the row inside its edge at a scale of 1, centred on it at 2.
TEST(OutlineRule, TheTopPanelsBorderLiesOnItsEdgeAsEveryOutline)
{
    const QColor stroke = Square::stroke();
    const QRectF surface(20, 0, 200, 60);
    struct Row {
        qreal scale;
        std::vector<int> lit, clear;
    };
    for (const Row& row : { Row { 1, { 0 }, { -1, 1 } }, Row { 2, { -1, 0 }, { -2, 1 } } }) {
        SCOPED_TRACE(row.scale);
        QImage shot((QSizeF(240, 80) * row.scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(row.scale);
        shot.fill(Qt::black);
        {
            QPainter painter(&shot);
            painter.setRenderHint(QPainter::Antialiasing);
            OutlineStroke::strokePath(painter, NotchShapes::motionMask(surface, 1, QSizeF(100, 30)), stroke);
        }
        // Along the straight parts of the left and bottom edges, clear of the rounded corners.
        const int edgeLeft = int(std::lround(surface.left() * row.scale));
        const int edgeBottom = int(std::lround(surface.bottom() * row.scale)) - 1;
        const int midY = int(20 * row.scale);
        const int midX = int(surface.center().x() * row.scale);
        for (int d : row.lit) {
            EXPECT_EQ(shot.pixelColor(edgeLeft + d, midY), stroke) << "left edge, pixel " << d;
            EXPECT_EQ(shot.pixelColor(midX, edgeBottom - d), stroke) << "bottom edge, pixel " << d;
        }
        for (int d : row.clear) {
            EXPECT_EQ(shot.pixelColor(edgeLeft + d, midY), QColor(Qt::black)) << "left edge, pixel " << d;
            EXPECT_EQ(shot.pixelColor(midX, edgeBottom - d), QColor(Qt::black)) << "bottom edge, pixel " << d;
        }
    }
}

// The fill covers the whole shape and the line lies over its edge: a translucent line shows
// the fill beneath it, at both scales.
TEST(OutlineRule, TheFillCoversTheShapeUnderItsLine)
{
    const QColor line(255, 0, 0, 128);
    QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::black);
    {
        QPainter painter(&expected);
        painter.fillRect(expected.rect(), Square::fill());
        painter.fillRect(expected.rect(), line);
    }
    for (const qreal scale : { 1.0, 2.0 }) {
        QImage shot((QSizeF(80, 60) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        shot.setDevicePixelRatio(scale);
        shot.fill(Qt::black);
        {
            QPainter painter(&shot);
            DrawerPainting::roundedRect(painter, QRectF(20, 20, 30, 20), 0, Square::fill(), line);
        }
        const QColor inside = shot.pixelColor(int(20 * scale), int(30 * scale));
        EXPECT_LE(std::abs(inside.red() - expected.pixelColor(0, 0).red()), 2) << "at " << scale;
        EXPECT_LE(std::abs(inside.green() - expected.pixelColor(0, 0).green()), 2) << "at " << scale;
    }
}

// An overlaid line is its one row or column along its edge, in its own colour, whatever the owner:
// a plain band, a line edit whose style sheet paints its own background, a band whose style sheet
// clears every child's background, and above a child added after it.
TEST(OverlaidLineTest, ItsColourLiesAlongItsEdgeWhateverTheOwner)
{
    const QColor line(0, 200, 0);
    const QColor background(20, 20, 40);
    struct Owner {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
    };
    const std::vector<Owner> owners {
        { "plain band", [](QWidget* host) { return new QWidget(host); } },
        { "styled line edit",
            [](QWidget* host) {
                auto* edit = new QLineEdit(host);
                edit->setStyleSheet(QStringLiteral("QLineEdit { background: #141428; border: none; }"));
                return edit;
            } },
        { "band clearing its children",
            [](QWidget* host) {
                auto* band = new QWidget(host);
                band->setStyleSheet(QStringLiteral("QWidget { background: transparent; }"));
                return band;
            } },
    };
    for (const Owner& owner : owners)
        for (const Qt::Edge edge : { Qt::TopEdge, Qt::BottomEdge, Qt::LeftEdge, Qt::RightEdge }) {
            SCOPED_TRACE(testing::Message() << owner.name << ", edge " << int(edge));
            QWidget host;
            host.setAttribute(Qt::WA_DontShowOnScreen);
            host.setAutoFillBackground(true);
            QPalette colours = host.palette();
            colours.setColor(QPalette::Window, background);
            host.setPalette(colours);
            host.resize(60, 40);
            QWidget* band = owner.make(&host);
            band->setGeometry(0, 0, 60, 40);
            new OverlaidLine(band, line, edge);
            // A child that covers the band, added after the line: the line stays above it.
            auto* cover = new QWidget(band);
            cover->setAutoFillBackground(true);
            cover->setPalette(colours);
            cover->setGeometry(band->rect());
            host.show();
            QApplication::processEvents();
            const QImage shot = host.grab().toImage();
            const bool horizontal = edge == Qt::TopEdge || edge == Qt::BottomEdge;
            const int far = horizontal ? shot.height() - 1 : shot.width() - 1;
            const int at = edge == Qt::TopEdge || edge == Qt::LeftEdge ? 0 : far;
            const int next = at == 0 ? 1 : far - 1;
            const auto pixel = [&](int across, int along) {
                return horizontal ? shot.pixelColor(along, across) : shot.pixelColor(across, along);
            };
            EXPECT_EQ(pixel(at, 10), line);
            EXPECT_EQ(pixel(at, 25), line);
            EXPECT_NE(pixel(next, 10), line) << "a second row";
        }
}
