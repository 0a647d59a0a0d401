#include "ui/style/AppColor.h"
#include "ui/style/AppKitColor.h"

#include <gtest/gtest.h>

namespace {

struct TokenCase {
    const char* name;
    const QColor& (*token)();
    QRgb rgba; // 0xAARRGGBB
};

class AppColorToken : public testing::TestWithParam<TokenCase> { };

TEST_P(AppColorToken, HasItsExactValue)
{
    const TokenCase& c = GetParam();
    const QColor& color = c.token();
    EXPECT_EQ(color.spec(), QColor::Rgb);
    EXPECT_EQ(color.rgba(), c.rgba) << std::hex << color.rgba();
}

INSTANTIATE_TEST_SUITE_P(Palette, AppColorToken,
    testing::Values(TokenCase { "canvas", &AppColor::canvas, 0xFF0B0F12 },
        TokenCase { "textPrimary", &AppColor::textPrimary, 0xFFEEF1F2 },
        TokenCase { "controlToggleOn", &AppColor::controlToggleOn, 0xFF6F9FD0 },
        TokenCase { "loadingIndicator", &AppColor::loadingIndicator, 0xFF737A80 },
        TokenCase { "projectTeal", &AppColor::projectTeal, 0xFF49B5C0 },
        TokenCase { "projectLime", &AppColor::projectLime, 0xFFA8C85C },
        TokenCase { "danger", &AppColor::danger, 0xFFF85149 },
        TokenCase { "border", &AppColor::border, 0x12FFFFFF },
        TokenCase { "borderSoft", &AppColor::borderSoft, 0x0BFFFFFF },
        TokenCase { "selectionBorder", &AppColor::selectionBorder, 0x28FFFFFF },
        TokenCase { "shadowStrong", &AppColor::shadowStrong, 0x73000000 },
        TokenCase { "appKitShadowStrong", &AppKitColor::shadowStrong, 0x73000000 },
        TokenCase { "appKitWorkbench", &AppKitColor::workbench, 0xFF151A1E }),
    [](const testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(AppColor, OpacityIsExact)
{
    EXPECT_FLOAT_EQ(AppColor::border().alphaF(), 18.0f / 255.0f);
    EXPECT_FLOAT_EQ(AppColor::shadowStrong().alphaF(), 115.0f / 255.0f);
}

TEST(AppColor, SharedValuesUnderSeparateNames)
{
    EXPECT_EQ(AppColor::onAction(), AppColor::textPrimary());
    EXPECT_EQ(AppColor::controlToggleOn(), AppColor::temporalSignal());
    EXPECT_EQ(AppColor::meterFill(), AppColor::temporalSignalMuted());
    EXPECT_EQ(AppColor::projectNeutral(), AppColor::loadingIndicator());
    EXPECT_EQ(AppColor::selectionStrong(), AppColor::ringTrack());
}

TEST(AppColor, ProjectColourOfEachToken)
{
    const std::pair<ThemeColorToken, QRgb> table[] = {
        { ThemeColorToken::focus, 0xFF49B5C0 },
        { ThemeColorToken::research, 0xFF6F93DF },
        { ThemeColorToken::communication, 0xFFD163A2 },
        { ThemeColorToken::rest, 0xFF63AD76 },
        { ThemeColorToken::deviate, 0xFFD2A33E },
        { ThemeColorToken::orange, 0xFFDE804E },
        { ThemeColorToken::plum, 0xFF9874B8 },
        { ThemeColorToken::lime, 0xFFA8C85C },
        { ThemeColorToken::unconfirmed, 0xFF737A80 },
    };
    for (const auto& [token, rgba] : table)
        EXPECT_EQ(AppColor::projectColor(token).rgba(), rgba) << Json::enumName(token).toStdString();
    EXPECT_EQ(AppKitColor::projectColor(ThemeColorToken::unconfirmed), AppColor::loadingIndicator());
}

} // namespace
