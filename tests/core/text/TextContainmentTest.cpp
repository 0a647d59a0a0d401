#include "core/text/TextContainment.h"
#include "core/planning/ThoughtDayKey.h"

#include <gtest/gtest.h>

// The search fields' containment: case-blind, composed forms equal, accents and width kept.
TEST(TextContainment, IgnoresCaseAndFormButNotAccentsOrWidth)
{
    const struct {
        const char* text;
        const char* search;
        bool found;
    } cases[] = {
        { "Pallamo Desktop", "desk", true },
        { "Pallamo Desktop", "DESK", true },
        { "Café", "CAFÉ", true },
        { "Café", "cafe\u0301", true }, // decomposed accent matches the composed one
        { "Cafe\u0301", "café", true },
        { "Café", "cafe", false },
        { "Straße", "STRASSE", true }, // full case folding
        { "ＡＢＣ", "abc", false }, // full-width letters count as different
        { "写作计划", "计划", true },
        { "anything", "", true },
        { "", "a", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(TextContainment::contains(QString::fromUtf8(c.text), QString::fromUtf8(c.search)), c.found)
            << c.text << " / " << c.search;
}

// A plain ASCII text folds as the full rule folds it inside a text that needs the full rule.
TEST(TextContainment, AsciiFoldsAsTheFullRuleDoes)
{
    for (char16_t c = 1; c < 0x80; ++c) {
        const QString ascii = QStringLiteral("a") + QChar(c) + QStringLiteral("Z");
        const QString mixed = TextContainment::folded(ascii + QStringLiteral("É"));
        EXPECT_EQ(TextContainment::folded(ascii), mixed.left(mixed.size() - 1)) << int(c);
    }
}

TEST(ThoughtDayKeys, ReadBackOnlyKeysOfThreeNumbers)
{
    const Calendar shanghai(QStringLiteral("Asia/Shanghai"));
    const QDateTime march7 = *shanghai.date(2025, 3, 7);
    for (const char* key : { "2025-03-07", "2025-3-7", "2025--03-07", "x-2025-03-07" })
        EXPECT_EQ(ThoughtDayKey::date(QString::fromLatin1(key), shanghai), std::optional<QDateTime>(march7))
            << key;
    for (const char* key : { "2025-03", "2025-03-07-01", "" })
        EXPECT_FALSE(ThoughtDayKey::date(QString::fromLatin1(key), shanghai).has_value()) << key;
    // No range check: numbers roll over as the calendar computes.
    EXPECT_EQ(ThoughtDayKey::date(QStringLiteral("2025-02-30"), shanghai), shanghai.date(2025, 3, 2));
}
