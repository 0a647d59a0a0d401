#include "timeline/TextLowering.h"

#include <gtest/gtest.h>

namespace {

TEST(TextLowering, EqualsTheLibraryForEveryUnitOfTheBasicPlane)
{
    // Each unit between an upper-case letter and a lower-case one, so both the unit-by-unit
    // path and the library's are reached, and the units around a block's edges are checked.
    for (char32_t u = 1; u <= 0xFFFF; ++u) {
        if (QChar::isSurrogate(u))
            continue;
        const QString text = QStringLiteral("A") + QChar(static_cast<char16_t>(u)) + QStringLiteral("b");
        ASSERT_EQ(TextLowering::lowered(text), text.toLower()) << "U+" << std::hex << static_cast<unsigned>(u);
        ASSERT_EQ(TextLowering::caseFolded(text), text.toCaseFolded()) << "U+" << std::hex << static_cast<unsigned>(u);
    }
}

TEST(TextLowering, EqualsTheLibraryOnTitles)
{
    const char* titles[] = { "", "plain", "Quarterly Report - Google Chrome", "● main.cpp — Konsole",
        "写周报 - 飞书文档", "(3) Inbox · Team – Slack", "İSTANBUL", "ΣΟΦΙΑΣ", "\xE2\x84\xAA" "elvin",
        "Ｆｕｌｌｗｉｄｔｈ", "😀 Party", "STRAßE", "한국어 회의 NOTES", "カタカナ ABC" };
    for (const char* t : titles) {
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(TextLowering::lowered(text), text.toLower()) << t;
        EXPECT_EQ(TextLowering::caseFolded(text), text.toCaseFolded()) << t;
    }
    // Lone surrogates go to the library too.
    const QString lone = QStringLiteral("AB") + QChar(char16_t(0xD800)) + QStringLiteral("C");
    EXPECT_EQ(TextLowering::lowered(lone), lone.toLower());
    EXPECT_EQ(TextLowering::caseFolded(lone), lone.toCaseFolded());
    // The micro sign has no lower case of its own but folds to mu.
    const QString micro = QStringLiteral("5 ") + QChar(char16_t(0xB5)) + QStringLiteral("m");
    EXPECT_EQ(TextLowering::lowered(micro), micro);
    EXPECT_EQ(TextLowering::caseFolded(micro), micro.toCaseFolded());
}

} // namespace
