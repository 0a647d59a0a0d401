#include "TimelineFixtures.h"

#include "ui/style/AppKitColor.h"
#include "ui/today/NativeActivityLayer.h"
#include "ui/today/NativeBlockLayer.h"
#include "ui/today/NativeFocusLayers.h"
#include "ui/today/NativeLayerFactory.h"
#include "ui/today/NativeManualBlockLayers.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <gtest/gtest.h>

using namespace TimelineFixtures;

namespace {

NativeBlockLayer layerFor(
    const NativeTimelineSnapshot::Block& item, double height, bool controls = false, double width = 400)
{
    NativeBlockLayer layer;
    layer.update(item);
    layer.apply(QRectF(176, 400, width, height), false, false, controls);
    return layer;
}

// The layer as drawn, in its own coordinates.
QImage painted(const NativeBlockLayer& layer)
{
    QImage image(layer.frame().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-layer.frame().topLeft());
    layer.paint(painter);
    painter.end();
    return image;
}

NativeTimelineSnapshot::Block idleBlock(std::vector<QString> options)
{
    auto item = block(1, at(14, 0), at(15, 0), TimeBlockState::idle);
    item.detailText = QStringLiteral("刚刚离开了 25m。这段时间是？");
    item.confirmationOptions = std::move(options);
    return item;
}

} // namespace

TEST(NativeBlockLayer, TextsFadeInWithTheHeight)
{
    struct Case {
        double height;
        double primary, time, label, detail;
        double primaryTop;
    };
    const Case cases[] = {
        { 8, 0, 0, 0, 0, 1 },
        { 14, 1, 0, 0, 0, 1 },
        { 24, 1, 0.5, 0, 0, 1 + 7 * 10.0 / 38 },
        { 33, 1, 1, 0, 0, 4.5 },
        { 47, 1, 1, 0.5, 0, 1 + 7 * 33.0 / 38 },
        { 60, 1, 1, 1, 0.5, 8 },
        { 66, 1, 1, 1, 1, 8 },
    };
    for (const Case& c : cases) {
        const auto layer = layerFor(block(1, at(9, 0), at(10, 0)), c.height);
        EXPECT_DOUBLE_EQ(layer.primary().opacity(), c.primary) << c.height;
        EXPECT_DOUBLE_EQ(layer.time().opacity(), c.time) << c.height;
        EXPECT_DOUBLE_EQ(layer.label().opacity(), c.label) << c.height;
        EXPECT_DOUBLE_EQ(layer.detail().opacity(), c.detail) << c.height;
        EXPECT_NEAR(layer.primary().frame().top(), c.primaryTop, 1e-9) << c.height;
    }
    EXPECT_DOUBLE_EQ(layerFor(block(1, at(9, 0), at(10, 0)), 26).time().frame().top(), 5);
    EXPECT_DOUBLE_EQ(layerFor(block(1, at(9, 0), at(10, 0)), 52).time().frame().top(), 8);
}

// Where a short block shows its title, the glyphs lie whole inside the block and clear of its
// last row, where the now line and the next block's edge are drawn; a block too short for
// whole glyphs shows none: cut glyphs over a neighbour read as two titles run together. Also
// with selection toggles.
TEST(NativeBlockLayer, AShortBlocksTitleIsNeverCutByItsEdge)
{
    auto item = block(1, at(9, 0), at(9, 4));
    item.primaryText = QStringLiteral("记录中 Reply 回邮件");
    for (const bool controls : { false, true }) {
        for (const int height : { 10, 12, 14, 16, 18, 20, 24 }) {
            SCOPED_TRACE(testing::Message() << "height " << height << (controls ? " with toggles" : ""));
            NativeBlockLayer layer;
            layer.update(item);
            layer.apply(QRectF(0, 0, 400, height), false, false, controls);
            ASSERT_GT(layer.primary().opacity(), 0);
            QImage image(400, height, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            {
                QPainter painter(&image);
                layer.paint(painter);
            }
            const QColor surface = AppKitColor::raisedSurface();
            const int left = static_cast<int>(layer.primary().frame().left());
            const int right = left + 60; // the first glyphs of the title
            std::optional<int> first;
            std::optional<int> last;
            for (int y = 0; y < height; ++y) {
                for (int x = left; x < right; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (c.alpha() > 0 && c.lightness() - surface.lightness() > 60) {
                        first = first.value_or(y);
                        last = y;
                    }
                }
            }
            QPainterPath outline;
            outline.addText(0, 0, layer.primary().font(), layer.primary().displayedText());
            const QRectF glyphs = outline.boundingRect();
            if (glyphs.height() > height - 1) {
                EXPECT_FALSE(first) << "glyphs cut in half";
                continue;
            }
            ASSERT_TRUE(first) << "the title shows";
            EXPECT_GE(*first, 0);
            EXPECT_LT(*last, height - 1) << "cut at the bottom";
            if (controls) {
                EXPECT_GE(layer.selectionToggleFrame().top(), 1);
                EXPECT_LE(layer.selectionToggleFrame().bottom(), height - 1);
            }
        }
    }
}

// The glyphs' extent decides whether a short block's line shows whole: kept glyph by glyph, it
// must equal the outline of the whole text, fallback faces and texts that change each minute
// (a live block's end) included.
TEST(NativeTextLayer, InkExtentIsTheWholeTextsOutline)
{
    const QFont fonts[] = { NativeLayerFactory::font(13, QFont::DemiBold), NativeLayerFactory::font(11, QFont::Normal, true) };
    const QString texts[] = { QStringLiteral("记录中 Reply 回邮件"), QStringLiteral("09:41 - 10:23"),
        QStringLiteral("09:41 - 10:24"), QStringLiteral("gypsy Ägir"), QStringLiteral("   "), QStringLiteral("—"),
        QStringLiteral("离开电脑 jq"), QString::fromUtf8("नमस्ते दुनिया") /* boxes where no face has the script */ };
    for (const QFont& font : fonts) {
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString());
            NativeTextLayer layer = NativeLayerFactory::textLayer(font, Qt::black, Qt::AlignLeft);
            layer.setText(text);
            layer.setFrame(QRectF(0, 0, 1000, 16));
            QPainterPath outline;
            outline.addText(0, 0, font, layer.displayedText());
            const QRectF whole = outline.isEmpty() ? QRectF() : outline.boundingRect();
            const auto [top, bottom] = layer.inkExtent();
            EXPECT_NEAR(top, whole.top(), 1e-6);
            EXPECT_NEAR(bottom, whole.bottom(), 1e-6);
        }
    }
}

// The title and the time share the first line: the time has its 152 ending 12 from the right
// edge and the title the line up to 4 before that frame, however short the time's text, so a
// title is cut at the same place in every block of a lane and the two are never drawn over
// each other.
TEST(NativeBlockLayer, TitleAndTimeKeepTheirFramesOnTheFirstLine)
{
    auto item = block(1, at(9, 0), at(10, 30));
    item.primaryText = QStringLiteral("开发 Pallamo 的时间流里一段很长很长的标题，总要被截断");
    auto brief = item;
    brief.timeRangeText = QStringLiteral("09:00");
    brief.durationText = QStringLiteral("4m");
    for (const auto* shown : { &item, &brief }) {
        for (const bool controls : { false, true }) {
            for (const double width : { 220.0, 260.0, 400.0, 900.0 }) {
                SCOPED_TRACE(testing::Message() << "width " << width << (controls ? " with toggles" : "")
                                                << " time " << shown->timeRangeText.toStdString());
                const auto layer = layerFor(*shown, 60, controls, width);
                const double inset = controls ? 34 : 12;
                EXPECT_EQ(layer.primary().frame(), QRectF(inset, 8, std::max(width - inset - 168, 1.0), 16));
                EXPECT_EQ(layer.time().frame(), QRectF(std::max(width - 164, 12.0), 8, 152, 16));
                const QFontMetricsF primary(layer.primary().font());
                const QFontMetricsF time(layer.time().font());
                const double primaryRight
                    = layer.primary().frame().left() + primary.horizontalAdvance(layer.primary().displayedText());
                const double timeLeft
                    = layer.time().frame().right() - time.horizontalAdvance(layer.time().displayedText());
                EXPECT_LE(primaryRight, timeLeft);
                EXPECT_GE(timeLeft, inset) << "never under the toggle";
                EXPECT_EQ(layer.time().displayedText(), layer.time().text()) << "the time shows whole";
            }
            // Narrower than the window lets a lane be: the time stays clear of the title's
            // frame and the toggle, inside the block.
            for (const double width : { 120.0, 160.0, 200.0 }) {
                SCOPED_TRACE(testing::Message() << "narrow width " << width << (controls ? " with toggles" : ""));
                const auto layer = layerFor(*shown, 60, controls, width);
                EXPECT_GE(layer.time().frame().left(), layer.primary().frame().right() + 4);
                EXPECT_GE(layer.time().frame().left(), controls ? 34.0 : 12.0);
                EXPECT_LE(layer.time().frame().right(), width - 12);
            }
        }
    }
}

TEST(NativeBlockLayer, IdleChipsSitBelowTheDetailLineAndAreHitWhereDrawn)
{
    const auto item
        = idleBlock({ QStringLiteral("跳过"), QStringLiteral("工作"), QStringLiteral("开会讨论中") });
    for (double height : { 60.0, 72.0, 89.0 }) {
        const auto layer = layerFor(item, height);
        EXPECT_TRUE(layer.optionRects().empty()) << height;
        EXPECT_EQ(layer.idleChoice(QPointF(190, 400 + NativeBlockLayer::chipTop + 5)), std::nullopt)
            << height;
    }
    const auto layer = layerFor(item, 96);
    ASSERT_EQ(layer.optionRects().size(), 3u);
    EXPECT_EQ(layer.optionRects()[0].second, QRectF(12, NativeBlockLayer::chipTop, 38, 20));
    EXPECT_EQ(layer.optionRects()[1].second.left(), 12 + 38 + 5);
    EXPECT_DOUBLE_EQ(layer.optionRects()[2].second.width(), 74);
    // Never over the detail line, at any height where both show.
    for (const auto& [text, rect] : layer.optionRects())
        EXPECT_GE(rect.top(), layer.detail().frame().bottom()) << text.toStdString();
    EXPECT_EQ(layer.idleChoice(QPointF(190, 400 + NativeBlockLayer::chipTop + 3)), QStringLiteral("跳过"));
    EXPECT_EQ(layer.idleChoice(QPointF(14, 50)), std::nullopt);
    EXPECT_EQ(layer.idleChoice(QPointF(190, 450)), std::nullopt); // the detail line is not a choice
    // One character gives the smallest chip.
    EXPECT_DOUBLE_EQ(layerFor(idleBlock({ QStringLiteral("是") }), 96).optionRects()[0].second.width(), 34);
}

TEST(NativeBlockLayer, AChipPastTheEdgeIsCutByTheBlockAndStillHit)
{
    const auto layer = layerFor(
        idleBlock({ QStringLiteral("跳过"), QStringLiteral("工作"), QStringLiteral("开会讨论中") }), 96,
        false, 100);
    ASSERT_EQ(layer.optionRects().size(), 3u);
    EXPECT_DOUBLE_EQ(layer.optionRects()[2].second.left(), 98);
    EXPECT_DOUBLE_EQ(layer.optionLayers()[2].opacity(), 1);
    EXPECT_EQ(layer.idleChoice(QPointF(176 + 99, 400 + NativeBlockLayer::chipTop + 5)), QStringLiteral("开会讨论中"));
    const QImage image = painted(layer);
    EXPECT_NE(image.pixelColor(99, int(NativeBlockLayer::chipTop) + 10), AppKitColor::raisedSurface())
        << "the third chip's start is drawn at the edge";
}

TEST(NativeBlockLayer, TheHatchLiesOverTheRail)
{
    auto item = block(1, at(9, 0), at(10, 0), TimeBlockState::recording);
    item.usesDashedRail = false;
    const auto layer = layerFor(item, 100);
    const QImage image = painted(layer);
    // A solid rail under the hatch would be one colour from top to bottom.
    QSet<QRgb> railColours;
    for (int y = 10; y < 90; ++y)
        railColours.insert(image.pixel(0, y));
    EXPECT_GT(railColours.size(), 1);
}

TEST(NativeBlockLayer, SelectionToggleFollowsTheHeight)
{
    struct Case {
        double height;
        QRectF toggle;
    };
    const Case cases[] = {
        { 8, QRectF() },
        { 12, QRectF(10, 2, 8, 8) },
        // The box stays inside the block, clear of its last row.
        { 16, QRectF(10, 3, 12, 12) },
        { 20, QRectF(10, 3, 16, 16) },
        { 22, QRectF(10, 5, 16, 16) },
    };
    for (const Case& c : cases) {
        const auto layer = layerFor(block(1, at(9, 0), at(10, 0)), c.height, true);
        EXPECT_EQ(layer.selectionToggleFrame(), c.toggle) << c.height;
        EXPECT_DOUBLE_EQ(layer.primary().frame().left(), 34) << c.height;
    }
    NativeBlockLayer batch;
    batch.update(block(1, at(9, 0), at(10, 0)));
    batch.apply(QRectF(0, 0, 300, 40), true, true, true);
    EXPECT_EQ(batch.selectionBoxFill(), AppKitColor::textPrimary());
    EXPECT_DOUBLE_EQ(batch.checkmarkOpacity(), 1);
    EXPECT_DOUBLE_EQ(batch.zPosition(), 80);
}

TEST(NativeBlockLayer, RailSplitHatchAndResizePreview)
{
    auto split = block(1, at(9, 0), at(10, 0), TimeBlockState::recording);
    split.secondaryColorToken = ThemeColorToken::orange;
    split.primaryProjectFraction = 0;
    auto layer = layerFor(split, 100);
    EXPECT_DOUBLE_EQ(layer.railFraction(), 0.01);
    EXPECT_TRUE(layer.hasHatchPath());
    split.primaryProjectFraction = 1;
    split.state = TimeBlockState::confirmed;
    layer.update(split);
    EXPECT_DOUBLE_EQ(layer.hatchOpacity(), 0);
    layer.apply(QRectF(176, 400, 400, 100), false, false, false);
    EXPECT_DOUBLE_EQ(layer.railFraction(), 0.99);
    EXPECT_FALSE(layer.hasHatchPath());

    layer.applyBoundaryPreview(at(9, 15), at(10, 5), shanghai());
    EXPECT_EQ(layer.time().text(), QStringLiteral("09:15 - 10:05  50m"));
    layer.applyBoundaryPreview(std::nullopt, std::nullopt, shanghai());
    EXPECT_EQ(layer.time().text(), QStringLiteral("09:00 – 10:30  1h 30m"));
}

TEST(NativeActivityLayer, IconsReplaceTheNameAndEverythingFadesWithTheHeight)
{
    const QImage icon(28, 28, QImage::Format_ARGB32_Premultiplied);
    int lookups = 0;
    NativeActivityLayer layer([&](const QString& id) -> std::optional<QImage> {
        ++lookups;
        return id == QStringLiteral("missing") ? std::nullopt : std::optional(icon);
    });
    NativeTimelineSnapshot::Activity item { uuid(1), at(9, 0), at(9, 30), QStringLiteral("Code"),
        QStringLiteral("30m"),
        { QStringLiteral("missing"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
            QStringLiteral("d") } };
    layer.update(item);
    EXPECT_EQ(lookups, 4); // the first four identifiers only
    layer.apply(QRectF(56, 100, 104, 30), 96);
    ASSERT_EQ(layer.iconFrames().size(), 3u);
    EXPECT_DOUBLE_EQ(layer.iconFrames()[0].left(), 10);
    EXPECT_DOUBLE_EQ(layer.iconFrames()[2].left(), 44);
    EXPECT_DOUBLE_EQ(layer.title().opacity(), 0);

    NativeActivityLayer plain([](const QString&) { return std::optional<QImage> {}; });
    item.bundleIDs = {};
    plain.update(item);
    plain.apply(QRectF(56, 100, 104, 1.5), 96);
    EXPECT_DOUBLE_EQ(plain.opacity(), 0);
    plain.apply(QRectF(56, 100, 104, 18), 96);
    EXPECT_DOUBLE_EQ(plain.title().frame().left(), 10);
    EXPECT_DOUBLE_EQ(plain.title().opacity(), 1);
    EXPECT_DOUBLE_EQ(plain.durationLabel().opacity(), 0);
    plain.apply(QRectF(56, 100, 104, 26), 96);
    EXPECT_DOUBLE_EQ(plain.durationLabel().opacity(), 1);
    // The duration is the plain 10-point fixed face of the block's time line, cut at its end.
    EXPECT_EQ(plain.durationLabel().font(), layerFor(block(1, at(9, 0), at(10, 0)), 60).time().font());
}

TEST(NativeFocusLayers, LooksOfManualInferredAndSelected)
{
    using A = NativeFocusAppearance;
    EXPECT_EQ(A::make(FocusSessionSource::manual, false), (A { true, std::nullopt, 1, 0.92, 0.82 }));
    EXPECT_EQ(A::make(FocusSessionSource::manual, true), (A { true, std::nullopt, 2, 1, 0.95 }));
    EXPECT_EQ(
        A::make(FocusSessionSource::inferred, false), (A { false, QVector<double> { 3, 3 }, 1.5, 0.82, 0 }));
    EXPECT_EQ(A::make(FocusSessionSource::inferred, true), (A { false, QVector<double> { 3, 3 }, 2, 1, 0 }));
    NativeFocusLayer focus;
    NativeBreakLayer pause;
    EXPECT_GT(focus.zPosition(), pause.zPosition());
}

TEST(NativeManualBlockLayers, ActionBarAreasAndSelectionTitle)
{
    NativeManualBlockActionLayer bar;
    EXPECT_EQ(bar.action(QPointF(304, 504)), std::nullopt); // hidden
    bar.apply(QRectF(300, 500, 220, 40));
    using Action = NativeManualBlockAction;
    EXPECT_EQ(bar.action(QPointF(304, 504)), Action::create);
    EXPECT_EQ(bar.action(QPointF(443.9, 520)), Action::create);
    EXPECT_EQ(bar.action(QPointF(450, 520)), std::nullopt);
    EXPECT_EQ(bar.action(QPointF(456, 504)), Action::cancel);
    EXPECT_EQ(bar.action(QPointF(516, 520)), std::nullopt);

    NativeManualBlockSelectionLayer range;
    range.apply(QRectF(0, 0, 200, 25), QStringLiteral("10:00 - 10:15"));
    EXPECT_DOUBLE_EQ(range.title().opacity(), 0);
    range.apply(QRectF(0, 0, 200, 26), QStringLiteral("10:00 - 10:16"));
    EXPECT_DOUBLE_EQ(range.title().opacity(), 1);
    // The time starts at the badge's own edge, on its raised background.
    QImage image(200, 26, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    range.paint(painter);
    painter.end();
    int firstInk = -1;
    for (int x = 8; x < 150 && firstInk < 0; ++x)
        for (int y = 8; y < 24 && firstInk < 0; ++y)
            if (qGray(image.pixel(x, y)) > qGray(AppKitColor::raisedSurface().rgb()) + 40)
                firstInk = x;
    EXPECT_GE(firstInk, 8);
    EXPECT_LE(firstInk, 10);

    NativeManualBlockLaneHoverLayer hover;
    hover.apply(QRectF(168, 0, 0.5, 100));
    EXPECT_DOUBLE_EQ(hover.trailingBorderFrame().left(), 0);
}
