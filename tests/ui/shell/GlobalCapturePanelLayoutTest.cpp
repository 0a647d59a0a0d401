#include "ui/shell/GlobalCaptureNoteEditor.h"
#include "ui/shell/GlobalCapturePanelLayout.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

namespace L = GlobalCapturePanelLayout;

// A 1920 x 1200 screen with a 32-pixel top bar: the visible frame starts at y 32.
const QRectF primary(0, 32, 1920, 1168);
const QRectF secondary(1920, 0, 1280, 1024);

TEST(GlobalCapturePanelLayoutTest, AFirstNotePanelIsCentredAndRaisedBy56)
{
    const QSizeF size(L::panelWidth, L::noteMinimumPanelHeight);
    const QPointF topLeft = L::centredTopLeft(size, primary);
    EXPECT_EQ(topLeft, QPointF(670, 32 + 584 - 130 - 56));
    // Its centre sits 56 above the middle of the visible frame.
    EXPECT_DOUBLE_EQ(topLeft.y() + size.height() / 2, primary.center().y() - 56);
    EXPECT_EQ(L::centredTopLeft(QSizeF(580, 210), secondary), QPointF(1920 + 350, 512 - 105 - 56));
}

TEST(GlobalCapturePanelLayoutTest, ARememberedCornerIsPulledInsideTheVisibleFrame)
{
    const QSizeF size(580, 260);
    struct Case {
        const char* name;
        QPointF corner;
        QRectF frame;
        QSizeF size;
        QPointF expected;
    };
    const std::vector<Case> cases {
        { "inside stays", { 100.7, 300.2 }, primary, size, { 100, 300 } },
        { "off the left", { -400, 300 }, primary, size, { 0, 300 } },
        { "off the right", { 1800, 300 }, primary, size, { 1920 - 580, 300 } },
        { "above the top bar", { 200, 0 }, primary, size, { 200, 32 } },
        { "below the bottom", { 200, 1190 }, primary, size, { 200, 1200 - 260 } },
        { "too wide starts at the left", { 50, 40 }, QRectF(0, 0, 500, 800), size, { 0, 40 } },
        { "too tall keeps its bottom on the frame", { 10, 10 }, QRectF(0, 100, 800, 250), size, { 10, 100 + 250 - 260 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::constrainedTopLeft(c.corner, c.size, c.frame), c.expected) << c.name;
}

TEST(GlobalCapturePanelLayoutTest, ANotePanelGrowsBetween260And520WithinTheScreen)
{
    struct Case {
        double content;
        double visible;
        std::optional<double> expected;
    };
    const std::vector<Case> cases {
        { 100, 1168, 260 },
        { 300, 1168, 300 },
        { 900, 1168, 520 },
        { 500, 400, 336 }, // 400 - 64
        { 500, 250, 260 }, // cap = max(260, 186)
        { std::numeric_limits<double>::infinity(), 1168, std::nullopt },
        { std::numeric_limits<double>::quiet_NaN(), 1168, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(L::noteTargetHeight(c.content, c.visible), c.expected) << c.content << " in " << c.visible;
    EXPECT_FALSE(L::isMeaningfulHeightChange(260, 261));
    EXPECT_TRUE(L::isMeaningfulHeightChange(260, 261.5));
}

// A todo panel keeps its 210 unless its card wants more (a save that did not take).
TEST(GlobalCapturePanelLayoutTest, ATodoPanelIs210OrTallerForItsCard)
{
    const std::vector<std::pair<double, std::optional<double>>> cases { { 180, 210 }, { 210, 210 }, { 262, 262 },
        { std::numeric_limits<double>::infinity(), std::nullopt }, { std::numeric_limits<double>::quiet_NaN(), std::nullopt } };
    for (const auto& [content, expected] : cases)
        EXPECT_EQ(L::todoTargetHeight(content), expected) << content;
}

TEST(GlobalCapturePanelLayoutTest, ScreensForThePointerAndForARememberedCorner)
{
    const std::vector<QRectF> frames { QRectF(0, 0, 1920, 1200), QRectF(1920, 0, 1280, 1024) };
    const std::vector<QRectF> visible { primary, secondary };
    EXPECT_EQ(L::screenUnderPointer({ 2000, 10 }, frames, 0), 1);
    EXPECT_EQ(L::screenUnderPointer({ -50, -50 }, frames, 1), 1);
    EXPECT_EQ(L::screenUnderPointer({ -50, -50 }, frames, std::nullopt), 0);
    EXPECT_EQ(L::screenUnderPointer({ 0, 0 }, {}, std::nullopt), std::nullopt);
    EXPECT_EQ(L::screenContaining({ 2500, 100 }, { 580, 260 }, visible), 1);
    EXPECT_EQ(L::screenContaining({ 1700, 100 }, { 580, 260 }, visible), 0); // touches both: the first
    EXPECT_EQ(L::screenContaining({ 9000, 9000 }, { 580, 260 }, visible), std::nullopt); // a display was removed
    EXPECT_FALSE(L::isStorableCorner({ std::numeric_limits<double>::infinity(), 3 }));
    EXPECT_TRUE(L::isStorableCorner({ -20, 3 }));
}

TEST(GlobalCaptureNoteEditorLayoutTest, TheEditorBoxGrowsFrom94To190)
{
    namespace E = GlobalCaptureNoteEditorLayout;
    EXPECT_EQ(E::height(QString()), 94);
    EXPECT_EQ(E::height(QStringLiteral("一行想法")), 94);
    const double three = E::height(QStringLiteral("a\nb\nc"));
    const double four = E::height(QStringLiteral("a\nb\nc\n"));
    EXPECT_GE(four, three); // a trailing line feed is measured with one more after it
    QString many;
    for (int i = 0; i < 40; ++i)
        many += QStringLiteral("第%1行\n").arg(i);
    EXPECT_EQ(E::height(many), 190);
    double previous = 0;
    for (int lines = 1; lines < 12; ++lines) {
        const double h = E::height(QString(QStringLiteral("x\n")).repeated(lines));
        EXPECT_GE(h, previous);
        previous = h;
    }
    EXPECT_GT(previous, 94);
    // A long line wraps at the measured width.
    EXPECT_GT(E::height(QStringLiteral("word ").repeated(120)), E::height(QStringLiteral("word")));
}

} // namespace
