#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/style/ReflectionWritingLayout.h"
#include "ui/style/ReflectionWritingStyle.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

QFont bodyFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(AppUIFontSize::body);
    return font;
}

class ReflectionWritingLayoutLine : public testing::Test {
protected:
    ReflectionWritingLayout layout { bodyFont(), 4 };
    qreal natural = QFontMetricsF(bodyFont()).lineSpacing();
    qreal ascent = QFontMetricsF(bodyFont()).ascent();
};

TEST_F(ReflectionWritingLayoutLine, EmptyAndPlainLinesGetTheSameHeight)
{
    QRectF emptyLine(0, 0, 300, 0);
    QRectF emptyUsed(0, 0, 0, 0);
    qreal emptyBaseline = 0;
    EXPECT_TRUE(layout.adjustLine(emptyLine, emptyUsed, emptyBaseline));

    QRectF textLine(0, 20, 300, natural);
    QRectF textUsed(0, 20, 120, natural);
    qreal textBaseline = ascent;
    EXPECT_TRUE(layout.adjustLine(textLine, textUsed, textBaseline));

    EXPECT_DOUBLE_EQ(emptyLine.height(), natural + 4);
    EXPECT_DOUBLE_EQ(textLine.height(), natural + 4);
    EXPECT_DOUBLE_EQ(textUsed.height(), natural + 4);
    EXPECT_EQ(textLine.topLeft(), QPointF(0, 20));
    EXPECT_EQ(textUsed.width(), 120);
    // The empty line's baseline is pushed down to the font's own.
    EXPECT_DOUBLE_EQ(emptyBaseline, ascent);
}

TEST_F(ReflectionWritingLayoutLine, LowerBaselineAndTallerContentStay)
{
    const qreal tall = natural * 3;
    QRectF line(0, 0, 300, tall);
    QRectF used(0, 0, 200, tall);
    qreal baseline = ascent + 10;
    layout.adjustLine(line, used, baseline);
    EXPECT_DOUBLE_EQ(baseline, ascent + 10);
    EXPECT_DOUBLE_EQ(line.height(), tall);
    EXPECT_DOUBLE_EQ(used.height(), tall);
}

TEST_F(ReflectionWritingLayoutLine, ShiftAddsToProposedHeight)
{
    // Small glyphs: a baseline 3 above the font's and a line just short of the fixed height.
    QRectF line(0, 0, 300, natural + 2);
    QRectF used(0, 0, 100, natural + 2);
    qreal baseline = ascent - 3;
    layout.adjustLine(line, used, baseline);
    EXPECT_DOUBLE_EQ(baseline, ascent);
    EXPECT_DOUBLE_EQ(line.height(), natural + 5);
    EXPECT_DOUBLE_EQ(used.height(), natural + 5);
}

TEST(ReflectionWritingStyle, EmptyEditorGetsDefaultsAndTypingFormat)
{
    QTextEdit editor;
    ReflectionWritingStyle::apply(&editor, bodyFont(), AppColor::textPrimary());
    EXPECT_TRUE(editor.document()->isEmpty());
    EXPECT_EQ(editor.currentCharFormat().foreground().color(), AppColor::textPrimary());
    EXPECT_EQ(editor.currentCharFormat().font().pixelSize(), AppUIFontSize::body);

    // What the user types next takes the style, paragraph spacing included.
    QTextCursor cursor = editor.textCursor();
    cursor.insertText(QStringLiteral("今天想先把"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("方案写完"));
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        EXPECT_EQ(block.blockFormat().lineHeightType(), QTextBlockFormat::LineDistanceHeight);
        EXPECT_DOUBLE_EQ(block.blockFormat().lineHeight(), ReflectionWritingStyle::lineSpacing);
        EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), AppColor::textPrimary());
    }
}

TEST(ReflectionWritingStyle, ExistingTextLosesEarlierFormats)
{
    QTextEdit editor;
    editor.setHtml(QStringLiteral("<p align=center><b><u>加粗</u></b> <a href='x'>link</a></p>"));
    ReflectionWritingStyle::apply(&editor, bodyFont(), AppColor::textSecondary());

    const QTextBlock block = editor.document()->begin();
    EXPECT_EQ(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        EXPECT_FALSE(format.fontUnderline());
        EXPECT_FALSE(format.isAnchor());
        EXPECT_NE(format.fontWeight(), QFont::Bold);
        EXPECT_EQ(format.foreground().color(), AppColor::textSecondary());
    }
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("加粗 link"));
}

} // namespace
