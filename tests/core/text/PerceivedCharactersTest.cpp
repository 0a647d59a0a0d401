#include "core/text/PerceivedCharacters.h"

#include <gtest/gtest.h>

namespace {

struct CountCase {
    const char16_t* text;
    qsizetype characters;
};

TEST(PerceivedCharactersTest, CountsWhatAUserSeesAsOneCharacter)
{
    const CountCase cases[] = {
        { u"", 0 },
        { u"abc", 3 },
        { u"收好今天", 4 },
        { u"e\u0301", 1 },                                // combining accent
        { u"\U0001F44D\U0001F3FD", 1 },                   // emoji with skin tone
        { u"\U0001F468\u200D\U0001F469\u200D\U0001F467", 1 }, // joined family
        { u"\U0001F1E8\U0001F1F3", 1 },                   // flag
        { u"\r\n", 1 },
        { u"a\U00020000b", 3 },                           // astral Han
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(PerceivedCharacters::count(QString::fromUtf16(c.text)), c.characters)
            << QString::fromUtf16(c.text).toStdString();
}

TEST(PerceivedCharactersTest, PrefixNeverSplitsACharacter)
{
    const QString family = QString::fromUtf16(u"\U0001F468\u200D\U0001F469\u200D\U0001F467");
    EXPECT_EQ(PerceivedCharacters::prefix(QStringLiteral("ab") + family + QStringLiteral("c"), 3), QStringLiteral("ab") + family);
    EXPECT_EQ(PerceivedCharacters::prefix(QStringLiteral("ab") + family + QStringLiteral("c"), 2), QStringLiteral("ab"));
    EXPECT_EQ(PerceivedCharacters::prefix(u"abc", 10), QStringLiteral("abc"));
    EXPECT_EQ(PerceivedCharacters::prefix(u"abc", 0), QString());
    EXPECT_EQ(PerceivedCharacters::prefix(QString(36, u'字') + QChar(u'多'), 36), QString(36, u'字'));
}

TEST(PerceivedCharactersTest, TrimsUnicodeWhiteSpaceOnly)
{
    EXPECT_EQ(PerceivedCharacters::trimmed(u"\u3000 a b\u00A0\n"), QStringLiteral("a b"));
    EXPECT_EQ(PerceivedCharacters::trimmed(u"\u200Ba\u200B"), QString::fromUtf16(u"\u200Ba\u200B")); // not White_Space
    EXPECT_EQ(PerceivedCharacters::trimmed(u"\U0001F44D "), QString::fromUtf16(u"\U0001F44D"));
    EXPECT_TRUE(PerceivedCharacters::isBlank(u" \t\u2028"));
    EXPECT_FALSE(PerceivedCharacters::isBlank(u" x "));
}

} // namespace
