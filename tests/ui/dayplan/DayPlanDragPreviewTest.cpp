#include "ui/dayplan/DayPlanControls.h"
#include "ui/style/AppSpacing.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// The rows of the text column that differ from the card's own fill, inside its rounded edge.
std::pair<int, int> inkRows(const QImage& image, int fromX, int toX)
{
    const QColor fill = image.pixelColor(image.width() / 2, 4);
    int top = image.height();
    int bottom = -1;
    for (int y = 3; y < image.height() - 3; ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (image.pixelColor(x, y) != fill) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                break;
            }
        }
    }
    return { top, bottom };
}

// Every drag of a todo or goal draws through one writer: bar, title and the optional second line.
TEST(DayPlanDragPreviewTest, TheCardShowsItsBarTitleAndOptionalSecondLine)
{
    const QColor bar(200, 40, 90);
    const int textLeft = AppSpacing::x3 + 4 + AppSpacing::x3;
    const struct {
        QSize size;
        QString detail;
        int inkTop;
        int inkBottom;
    } cases[] = {
        { QSize(320, 64), QString(), 20, 44 }, // the week todo row: the title centred
        { QSize(320, 68), QString(), 22, 46 }, // a source card
        { QSize(340, 68), QStringLiteral("项目"), 14, 54 }, // a task card: title over the project
    };
    for (const auto& c : cases) {
        const QImage image = DayPlanControls::dragPreview(c.size, bar, QStringLiteral("写完第三章的草稿"), c.detail).toImage();
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.pixelColor(AppSpacing::x3 + 2, c.size.height() / 2), bar);
        EXPECT_GT(image.pixelColor(AppSpacing::x3 + 2, 8).alpha(), 0) << "the card around the bar";
        // The fill reaches the card's straight edges whole, not half a pixel short.
        for (const QPoint edge : { QPoint(c.size.width() / 2, 0), QPoint(c.size.width() / 2, c.size.height() - 1),
                 QPoint(0, c.size.height() / 2), QPoint(c.size.width() - 1, c.size.height() / 2) })
            EXPECT_EQ(image.pixelColor(edge).alpha(), 255) << edge.x() << "," << edge.y();
        const auto [top, bottom] = inkRows(image, textLeft, c.size.width() - AppSpacing::x3);
        EXPECT_GE(top, c.inkTop) << c.size.width() << "x" << c.size.height();
        EXPECT_LE(bottom, c.inkBottom) << c.size.width() << "x" << c.size.height();
        if (!c.detail.isEmpty())
            EXPECT_GT(bottom, 36) << "the second line is drawn";
    }

    // A long title is elided inside the card's right margin.
    const QImage wide = DayPlanControls::dragPreview(QSize(320, 64), bar, QString(200, QLatin1Char('W'))).toImage();
    const auto [top, bottom] = inkRows(wide, 320 - AppSpacing::x3 + 1, 320 - 2);
    EXPECT_GT(top, bottom) << "no ink in the right margin";
}

} // namespace
