#include "core/DefaultThemes.h"
#include "core/TimeBlockCustomLabel.h"
#include "core/TimeBlockProjectAllocation.h"

#include "RecordTestSupport.h"

using namespace RecordTest;

namespace {

using K = Json::DecodingErrorKind;

const Theme sampleTheme { uuid("3C9D2A10-5B6E-4F70-8A91-B2C3D4E5F601"), QStringLiteral("Corvane 发布"),
    ThemeColorToken::plum, true };

TEST(ThemeColorToken, NineTokensStoredByCaseName)
{
    EXPECT_EQ(RecordTest::storedNames<ThemeColorToken>(),
        (QStringList { "focus", "research", "communication", "rest", "deviate", "orange", "plum", "lime",
            "unconfirmed" }));
    EXPECT_EQ(Json::enumFromName<ThemeColorToken>(QStringLiteral("unconfirmed")), ThemeColorToken::unconfirmed);
    EXPECT_FALSE(Json::enumFromName<ThemeColorToken>(QStringLiteral("Unconfirmed")).has_value());
}

TEST(Theme, RoundTripsWithEveryKeyRequired)
{
    for (const Theme& theme : { sampleTheme, DefaultTodayData::unconfirmedTheme() })
        EXPECT_EQ(throughText(theme), theme);
    EXPECT_EQ(sortedKeys(sampleTheme.toJson()), sorted({ "id", "name", "colorToken", "isArchived" }));
    expectFailures<Theme>(sampleTheme.toJson(),
        {
            { "isArchived", missing, K::keyNotFound },
            { "id", missing, K::keyNotFound },
            { "name", missing, K::keyNotFound },
            { "colorToken", missing, K::keyNotFound },
            { "colorToken", QStringLiteral("teal"), K::unknownValue },
            { "isArchived", 0, K::typeMismatch },
        });
}

TEST(Theme, EqualityCoversEveryField)
{
    Theme renamed = sampleTheme;
    renamed.name = QStringLiteral("别的名字");
    Theme recoloured = sampleTheme;
    recoloured.colorToken = ThemeColorToken::lime;
    Theme unarchived = sampleTheme;
    unarchived.isArchived = false;
    for (const Theme& other : { renamed, recoloured, unarchived })
        EXPECT_NE(other, sampleTheme);
}

TEST(TimeBlockProjectAllocation, RoundTripsAndFailsOnBrokenProject)
{
    const TimeBlockProjectAllocation allocation { sampleTheme, 0.35 };
    EXPECT_EQ(throughText(allocation), allocation);
    expectFailures<TimeBlockProjectAllocation>(allocation.toJson(),
        {
            { "fraction", missing, K::keyNotFound },
            { "theme", missing, K::keyNotFound },
            { "fraction", QStringLiteral("0.35"), K::typeMismatch },
            { "theme.colorToken", QStringLiteral("Plum"), K::unknownValue },
        });
    // Fractions compare exactly: 0.3 and 0.1 + 0.2 are different values of one project.
    EXPECT_NE((TimeBlockProjectAllocation { sampleTheme, 0.3 }), (TimeBlockProjectAllocation { sampleTheme, 0.1 + 0.2 }));
    EXPECT_EQ((TimeBlockProjectAllocation { sampleTheme, 0.3 }).id(), (TimeBlockProjectAllocation { sampleTheme, 0.1 + 0.2 }).id());
}

TEST(TimeBlockCustomLabel, RoundTripsAndRequiresBothKeys)
{
    const TimeBlockCustomLabel label { uuid("5A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9"), QStringLiteral("读论文") };
    EXPECT_EQ(throughText(label), label);
    expectFailures<TimeBlockCustomLabel>(label.toJson(),
        { { "id", missing, K::keyNotFound }, { "name", missing, K::keyNotFound } });
}

TEST(DefaultTodayData, SixBuiltInProjectsInOrder)
{
    struct Row {
        const Theme& theme;
        const char* id;
        const char* name;
        ThemeColorToken token;
    };
    const Row rows[] {
        { DefaultTodayData::corvaneTheme(), "0E6A3690-902B-4C11-B4A1-76064F49A001", "Corvane", ThemeColorToken::focus },
        { DefaultTodayData::researchTheme(), "0E6A3690-902B-4C11-B4A1-76064F49A002", "产品调研",
            ThemeColorToken::research },
        { DefaultTodayData::communicationTheme(), "0E6A3690-902B-4C11-B4A1-76064F49A003", "工作",
            ThemeColorToken::communication },
        { DefaultTodayData::personalTheme(), "0E6A3690-902B-4C11-B4A1-76064F49A004", "个人 / 生活",
            ThemeColorToken::rest },
        { DefaultTodayData::entertainmentTheme(), "0E6A3690-902B-4C11-B4A1-76064F49A005", "娱乐",
            ThemeColorToken::deviate },
        { DefaultTodayData::unconfirmedTheme(), "0E6A3690-902B-4C11-B4A1-76064F49A006", "未归类",
            ThemeColorToken::unconfirmed },
    };
    const std::vector<Theme>& themes = DefaultTodayData::themes();
    ASSERT_EQ(themes.size(), std::size(rows));
    for (size_t i = 0; i < themes.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(themes[i], rows[i].theme);
        EXPECT_EQ(Json::uuidText(themes[i].id), QString::fromUtf8(rows[i].id));
        EXPECT_EQ(themes[i].name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(themes[i].colorToken, rows[i].token);
        EXPECT_FALSE(themes[i].isArchived);
    }
    EXPECT_EQ(&DefaultTodayData::themes(), &themes);
}

} // namespace
