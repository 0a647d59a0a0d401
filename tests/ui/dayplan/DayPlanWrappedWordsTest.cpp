// A wrapped refusal or source note breaks between clauses, never inside a short one: at no
// width does "取。" stand alone on a line.
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppUIFontSize.h"

#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

QStringList linesAt(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed();
    }
    layout.endLayout();
    return lines;
}

TEST(DayPlanWrappedWords, ShortClausesAreNeverSplit)
{
    const QFont font = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    for (const QString& sentence : { QStringLiteral("日历文件“big.ics”超过 8 MB，没有读取。"),
             QStringLiteral("日历文件“counted.ics”的重复规则展开太久，没有读取。"),
             QStringLiteral("日历文件“dates.ics”中有 8 个事件的时间无法读取，没有显示。") }) {
        SCOPED_TRACE(sentence.toStdString());
        const QString shown = DayPlanControls::withShortClausesWhole(sentence);
        EXPECT_EQ(QString(shown).remove(QChar(0x2060)), sentence) << "only joiners are added";
        const QString lastClause = sentence.mid(sentence.lastIndexOf(QStringLiteral("，")) + 1);
        for (int width = 80; width <= 480; width += 2) {
            const QStringList lines = linesAt(shown, font, width);
            EXPECT_TRUE(lines.last().endsWith(lastClause)) << width << " px: " << lines.join(QLatin1Char('|')).toStdString();
        }
    }
}

} // namespace
