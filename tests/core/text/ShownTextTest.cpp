#include "core/text/PerceivedCharacters.h"
#include "core/text/ShownText.h"

#include <gtest/gtest.h>

namespace {

const QString ellipsis(QChar(0x2026));
const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");

struct BoundCase {
    const char* what;
    QString text;
    qsizetype limit;
    QString shown;
};

// Outside text as a line shows it: whole when it fits the limit, else its first characters and
// "…", never a character split, controls and bidirectional marks harmless either way.
TEST(ShownTextTest, ALineKeepsItsFirstCharactersWhole)
{
    const std::vector<BoundCase> cases {
        { "short: as it is", QStringLiteral("parser.cpp — pallamo"), 30, QString() },
        { "exactly the limit", QStringLiteral("abcde"), 5, QStringLiteral("abcde") },
        { "one more: cut", QStringLiteral("abcdef"), 5, QStringLiteral("abcde") + ellipsis },
        { "Chinese", QStringLiteral("季度报告草稿第二版"), 4, QStringLiteral("季度报告") + ellipsis },
        { "a joined emoji is one character", QStringLiteral("ab") + family + QStringLiteral("cd"), 3,
            QStringLiteral("ab") + family + ellipsis },
        { "an accent stays on its letter", QStringLiteral("cafe\u0301 noir"), 4, QStringLiteral("cafe\u0301") + ellipsis },
        { "controls become spaces", QStringLiteral("a\tb\nc\x1b[0m"), 20, QStringLiteral("a b c [0m") },
        { "bidirectional overrides go", QString(QChar(0x202E)) + QStringLiteral("gnp.exe") + QChar(0x2066) + QChar(0x200F),
            20, QStringLiteral("gnp.exe") },
        { "separators of lines and paragraphs", QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029),
            20, QStringLiteral("a b ") },
        { "what could not be decoded shows as decoded", QString::fromUtf8("caf\xc3\xa9 \x80\xff"), 20,
            QStringLiteral("café ") + QChar(0xFFFD) + QChar(0xFFFD) },
    };
    for (const BoundCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected = c.shown.isNull() ? c.text : c.shown;
        EXPECT_EQ(ShownText::bounded(c.text, c.limit), expected);
    }
}

// A 102 KB title keeps the default limit's characters; a character of thousands of combining
// marks is cut between code points, never inside a surrogate pair.
TEST(ShownTextTest, AnyLengthIsBounded)
{
    QString huge;
    while (huge.size() < 102 * 1024)
        huge += QStringLiteral("Quarterly report 季度报告 ");
    const QString shown = ShownText::bounded(huge);
    EXPECT_EQ(PerceivedCharacters::count(shown), ShownText::lineLimit + 1);
    EXPECT_TRUE(shown.endsWith(ellipsis));
    EXPECT_TRUE(huge.startsWith(shown.chopped(1)));

    const QString zalgo = QStringLiteral("x") + QString(200000, QChar(0x0301)) + QStringLiteral("y");
    const QString cutMarks = ShownText::bounded(zalgo, 10);
    EXPECT_LE(cutMarks.size(), 10 * 32 + 1);
    EXPECT_TRUE(cutMarks.startsWith(QLatin1Char('x')));

    const QString astral = QString::fromUtf16(u"\U00020000").repeated(50000);
    const QString cutAstral = ShownText::bounded(astral, 7);
    EXPECT_EQ(cutAstral, QString::fromUtf16(u"\U00020000").repeated(7) + ellipsis);
}

// Addresses and paths keep both ends around the "…".
TEST(ShownTextTest, TheMiddleIsWhatGoesOfAnAddress)
{
    EXPECT_EQ(ShownText::boundedMiddle(QStringLiteral("example.com"), 20), QStringLiteral("example.com"));
    EXPECT_EQ(ShownText::boundedMiddle(QStringLiteral("abcdefghij"), 10), QStringLiteral("abcdefghij"));
    EXPECT_EQ(ShownText::boundedMiddle(QStringLiteral("abcdefghijk"), 4), QStringLiteral("ab") + ellipsis + QStringLiteral("jk"));
    EXPECT_EQ(ShownText::boundedMiddle(QStringLiteral("ab") + family + QStringLiteral("xyz") + family, 4),
        QStringLiteral("ab") + ellipsis + QStringLiteral("z") + family);
    const QString path = QStringLiteral("/home/user/") + QString(100000, QLatin1Char('d')) + QStringLiteral("/report.pdf");
    const QString shown = ShownText::boundedMiddle(path, 40);
    EXPECT_EQ(PerceivedCharacters::count(shown), 41);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/home/user/")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/report.pdf")));
}

// A note over several lines keeps its line breaks when cut.
TEST(ShownTextTest, ACutKeepsLineBreaks)
{
    EXPECT_EQ(ShownText::cut(QStringLiteral("one\ntwo\nthree"), 7), QStringLiteral("one\ntwo") + ellipsis);
    EXPECT_EQ(ShownText::cut(QStringLiteral("one\ntwo"), 7), QStringLiteral("one\ntwo"));
}

} // namespace
