#include "capture/visual/LocalVisualContextAnalyzer.h"
#include "platform/linux/TesseractTextRecognizer.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <ostream>


namespace {

// A browser-like window drawn at `scale` pixels per point: a tab strip with the product
// name at the top left, a sidebar of projects, and a heading in the page.
QImage fixtureWindow(double scale, const QString& tab, const QString& heading, const QStringList& sidebar, int tabPixels = 20)
{
    const QSize points(1440, 900);
    QImage image(points * scale, QImage::Format_RGB32);
    image.fill(QColor(0xF5, 0xF5, 0xF7));
    QPainter painter(&image);
    painter.scale(scale, scale);
    painter.fillRect(QRectF(0, 0, 1440, 44), QColor(0xE8, 0xE8, 0xEC));
    painter.fillRect(QRectF(0, 44, 260, 856), QColor(0xFF, 0xFF, 0xFF));
    painter.setPen(QColor(0x1D, 0x1D, 0x1F));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(tabPixels);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(QRectF(24, 8, 400, 30), Qt::AlignLeft | Qt::AlignVCenter, tab);
    font.setPixelSize(16);
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    qreal y = 120;
    for (const QString& entry : sidebar) {
        painter.drawText(QRectF(24, y, 220, 24), Qt::AlignLeft | Qt::AlignVCenter, entry);
        y += 36;
    }
    font.setPixelSize(28);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.drawText(QRectF(320, 360, 800, 40), Qt::AlignLeft | Qt::AlignVCenter, heading);
    return image;
}

// The resolver's thresholds were set for another recogniser; these fixture windows show
// what Tesseract's lines (confidence / 100, glyph-tight boxes, Chinese joined) let through.
struct CalibrationCase {
    const char* name;
    double scale;
    QString tab;
    int tabPixels;
    QStringList references;
    std::optional<QString> expected;
    std::optional<VisualContextEvidenceRole> role;
    friend void PrintTo(const CalibrationCase& c, std::ostream* os) { *os << c.name; }
};

class TesseractCalibration : public testing::TestWithParam<CalibrationCase> {
protected:
    static TesseractTextRecognizer& recognizer()
    {
        static TesseractTextRecognizer shared;
        return shared;
    }
};

TEST_P(TesseractCalibration, ResolvesTheFixtureWindow)
{
    const CalibrationCase& c = GetParam();
    const QImage window = fixtureWindow(c.scale, c.tab, QStringLiteral("修复同步问题"),
        {QStringLiteral("Atlas 路线图"), QStringLiteral("季度规划"), QStringLiteral("Settings")}, c.tabPixels);
    const QImage shot = window.scaled(LocalVisualContextAnalyzer::captureSize(QSizeF(1440, 900)),
        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::vector<QString> references(c.references.begin(), c.references.end());
    const auto found = LocalVisualContextAnalyzer::recognizeIdentity(shot, VisualContextContainer::general,
        references, {QStringLiteral("Google Chrome"), QStringLiteral("New Tab"), QStringLiteral("google-chrome")},
        recognizer());
    EXPECT_EQ(found ? std::optional(found->name) : std::nullopt, c.expected);
    if (found && c.role) {
        EXPECT_EQ(found->role, *c.role);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TesseractCalibration,
    testing::Values(
        CalibrationCase{"productTab1x", 1.0, QStringLiteral("Figma"), 20, {}, QStringLiteral("Figma"),
            VisualContextEvidenceRole::productIdentity},
        CalibrationCase{"productTab2x", 2.0, QStringLiteral("Figma"), 20, {}, QStringLiteral("Figma"),
            VisualContextEvidenceRole::productIdentity},
        CalibrationCase{"smallChromeText", 1.0, QStringLiteral("Figma"), 12, {}, std::nullopt, std::nullopt},
        // Tesseract's boxes hug the glyphs: a 16 px sidebar entry scores 0.72 as a reference,
        // under the 0.74 the resolver asks, so the product in the tab strip wins.
        CalibrationCase{"sidebarProjectTooSmall", 1.0, QStringLiteral("Figma"), 20, {QStringLiteral("季度规划")},
            QStringLiteral("Figma"), VisualContextEvidenceRole::productIdentity},
        CalibrationCase{"middleHeadingOnlyByReference", 2.0, QStringLiteral("新标签页"), 20,
            {QStringLiteral("修复同步问题")}, QStringLiteral("修复同步问题"), VisualContextEvidenceRole::workTopic},
        CalibrationCase{"middleHeadingNotInChrome", 2.0, QStringLiteral("新标签页"), 20, {}, std::nullopt, std::nullopt},
        CalibrationCase{"sensitiveTab", 1.0, QStringLiteral("登录"), 20, {}, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading only tall lines keeps what the resolver can score (a heading) and skips body
// text it never would, which a whole reading returns.
TEST(TesseractTextRecognizer, TallLinesOnlySkipsLinesTooLowToCount)
{
    QImage image(1200, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(40);
        painter.setFont(font);
        painter.drawText(QRect(40, 40, 1000, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Roadmap Review"));
        font.setPixelSize(12);
        painter.setFont(font);
        for (int row = 0; row < 6; ++row)
            painter.drawText(QRect(40, 300 + row * 30, 1000, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("small body text line %1 of notes").arg(row));
    }
    TesseractTextRecognizer recognizer;
    const auto all = recognizer.recognize(image);
    const auto tall = recognizer.recognizeLines(image, 0.016);
    ASSERT_TRUE(all && tall);
    const auto texts = [](const std::vector<VisualTextObservation>& lines) {
        QStringList out;
        for (const auto& line : lines)
            out.append(line.text);
        return out.join(QLatin1Char('|'));
    };
    EXPECT_TRUE(texts(*all).contains(QStringLiteral("body text"))) << texts(*all).toStdString();
    EXPECT_TRUE(texts(*tall).contains(QStringLiteral("Roadmap Review"))) << texts(*tall).toStdString();
    EXPECT_FALSE(texts(*tall).contains(QStringLiteral("body"))) << texts(*tall).toStdString();
}

TEST(TesseractTextRecognizer, JoinsChineseCharactersTesseractSpacesApart)
{
    EXPECT_EQ(TesseractTextRecognizer::joinedCjkText(QStringLiteral("修 复 同 步 问 题")), QStringLiteral("修复同步问题"));
    EXPECT_EQ(TesseractTextRecognizer::joinedCjkText(QStringLiteral("Atlas 路 线 图 ")), QStringLiteral("Atlas 路线图"));
    EXPECT_EQ(TesseractTextRecognizer::joinedCjkText(QStringLiteral("Road  Map")), QStringLiteral("Road  Map"));
}

} // namespace
