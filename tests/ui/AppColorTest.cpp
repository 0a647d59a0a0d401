#include "ui/style/AppColor.h"
#include "ui/style/AppKitColor.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <ostream>

namespace {

struct TokenCase {
    const char* name;
    const QColor& (*token)();
    QRgb rgba; // 0xAARRGGBB
};

void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << c.name << " #" << std::hex << std::uppercase << std::setw(8) << std::setfill('0') << c.rgba;
}

class AppColorToken : public testing::TestWithParam<TokenCase> { };

TEST_P(AppColorToken, HasItsExactValue)
{
    const TokenCase& c = GetParam();
    const QColor& color = c.token();
    EXPECT_EQ(color.spec(), QColor::Rgb);
    EXPECT_EQ(color.rgba(), c.rgba) << std::hex << color.rgba();
    // The full-precision components are the 8-bit ones exactly, not a rounding of them.
    EXPECT_EQ(color.rgba64(), QRgba64::fromArgb32(c.rgba));
}

// Every token of the palette, and every AppKit token under its own name.
const TokenCase palette[] = {
    TokenCase { "canvas", &AppColor::canvas, 0xFF0B0F12 },
    TokenCase { "panel", &AppColor::panel, 0xFF0E1215 },
    TokenCase { "workbench", &AppColor::workbench, 0xFF151A1E },
    TokenCase { "raisedSurface", &AppColor::raisedSurface, 0xFF1A1F23 },
    TokenCase { "textPrimary", &AppColor::textPrimary, 0xFFEEF1F2 },
    TokenCase { "textSecondary", &AppColor::textSecondary, 0xFFCDD2D5 },
    TokenCase { "textMuted", &AppColor::textMuted, 0xFF90979C },
    TokenCase { "textFaint", &AppColor::textFaint, 0xFF656C71 },
    TokenCase { "temporalSignal", &AppColor::temporalSignal, 0xFF6F9FD0 },
    TokenCase { "temporalSignalMuted", &AppColor::temporalSignalMuted, 0xFF527A9E },
    TokenCase { "controlTrack", &AppColor::controlTrack, 0xFF14191D },
    TokenCase { "controlSelected", &AppColor::controlSelected, 0xFF252B30 },
    TokenCase { "controlPressed", &AppColor::controlPressed, 0xFF2E353A },
    TokenCase { "controlBorder", &AppColor::controlBorder, 0xFF32393E },
    TokenCase { "controlFocus", &AppColor::controlFocus, 0xFF667077 },
    TokenCase { "controlEmphasized", &AppColor::controlEmphasized, 0xFF3E474E },
    TokenCase { "controlEmphasizedHover", &AppColor::controlEmphasizedHover, 0xFF4A545C },
    TokenCase { "controlEmphasizedPressed", &AppColor::controlEmphasizedPressed, 0xFF343B41 },
    TokenCase { "controlStrongBorder", &AppColor::controlStrongBorder, 0xFF626D75 },
    TokenCase { "controlToggleOn", &AppColor::controlToggleOn, 0xFF6F9FD0 },
    TokenCase { "action", &AppColor::action, 0xFF293137 },
    TokenCase { "actionHover", &AppColor::actionHover, 0xFF343D43 },
    TokenCase { "actionActive", &AppColor::actionActive, 0xFF22292E },
    TokenCase { "onAction", &AppColor::onAction, 0xFFEEF1F2 },
    TokenCase { "meterTrack", &AppColor::meterTrack, 0xFF22282C },
    TokenCase { "meterFill", &AppColor::meterFill, 0xFF527A9E },
    TokenCase { "loadingIndicator", &AppColor::loadingIndicator, 0xFF737A80 },
    TokenCase { "notchBackdrop", &AppColor::notchBackdrop, 0xFF020203 },
    TokenCase { "notchRecordingAccent", &AppColor::notchRecordingAccent, 0xFF52C2FF },
    TokenCase { "notchFocusAccent", &AppColor::notchFocusAccent, 0xFF61B3FF },
    TokenCase { "success", &AppColor::success, 0xFF3FB950 },
    TokenCase { "warning", &AppColor::warning, 0xFFE3B341 },
    TokenCase { "danger", &AppColor::danger, 0xFFF85149 },
    TokenCase { "projectTeal", &AppColor::projectTeal, 0xFF49B5C0 },
    TokenCase { "projectOrange", &AppColor::projectOrange, 0xFFDE804E },
    TokenCase { "projectBlue", &AppColor::projectBlue, 0xFF6F93DF },
    TokenCase { "projectRose", &AppColor::projectRose, 0xFFD163A2 },
    TokenCase { "projectGreen", &AppColor::projectGreen, 0xFF63AD76 },
    TokenCase { "projectAmber", &AppColor::projectAmber, 0xFFD2A33E },
    TokenCase { "projectPlum", &AppColor::projectPlum, 0xFF9874B8 },
    TokenCase { "projectLime", &AppColor::projectLime, 0xFFA8C85C },
    TokenCase { "projectNeutral", &AppColor::projectNeutral, 0xFF737A80 },
    TokenCase { "border", &AppColor::border, 0x12FFFFFF },
    TokenCase { "borderSoft", &AppColor::borderSoft, 0x0BFFFFFF },
    TokenCase { "tint2", &AppColor::tint2, 0x06FFFFFF },
    TokenCase { "tint3", &AppColor::tint3, 0x09FFFFFF },
    TokenCase { "ringTrack", &AppColor::ringTrack, 0x14FFFFFF },
    TokenCase { "selection", &AppColor::selection, 0x0CFFFFFF },
    TokenCase { "selectionStrong", &AppColor::selectionStrong, 0x14FFFFFF },
    TokenCase { "selectionBorder", &AppColor::selectionBorder, 0x28FFFFFF },
    TokenCase { "shadow", &AppColor::shadow, 0x52000000 },
    TokenCase { "shadowStrong", &AppColor::shadowStrong, 0x73000000 },
    TokenCase { "appKit_workbench", &AppKitColor::workbench, 0xFF151A1E },
    TokenCase { "appKit_raisedSurface", &AppKitColor::raisedSurface, 0xFF1A1F23 },
    TokenCase { "appKit_textPrimary", &AppKitColor::textPrimary, 0xFFEEF1F2 },
    TokenCase { "appKit_textSecondary", &AppKitColor::textSecondary, 0xFFCDD2D5 },
    TokenCase { "appKit_textMuted", &AppKitColor::textMuted, 0xFF90979C },
    TokenCase { "appKit_textFaint", &AppKitColor::textFaint, 0xFF656C71 },
    TokenCase { "appKit_temporalSignal", &AppKitColor::temporalSignal, 0xFF6F9FD0 },
    TokenCase { "appKit_temporalSignalMuted", &AppKitColor::temporalSignalMuted, 0xFF527A9E },
    TokenCase { "appKit_controlTrack", &AppKitColor::controlTrack, 0xFF14191D },
    TokenCase { "appKit_controlBorder", &AppKitColor::controlBorder, 0xFF32393E },
    TokenCase { "appKit_action", &AppKitColor::action, 0xFF293137 },
    TokenCase { "appKit_projectTeal", &AppKitColor::projectTeal, 0xFF49B5C0 },
    TokenCase { "appKit_projectOrange", &AppKitColor::projectOrange, 0xFFDE804E },
    TokenCase { "appKit_projectBlue", &AppKitColor::projectBlue, 0xFF6F93DF },
    TokenCase { "appKit_projectRose", &AppKitColor::projectRose, 0xFFD163A2 },
    TokenCase { "appKit_projectGreen", &AppKitColor::projectGreen, 0xFF63AD76 },
    TokenCase { "appKit_projectAmber", &AppKitColor::projectAmber, 0xFFD2A33E },
    TokenCase { "appKit_projectPlum", &AppKitColor::projectPlum, 0xFF9874B8 },
    TokenCase { "appKit_projectLime", &AppKitColor::projectLime, 0xFFA8C85C },
    TokenCase { "appKit_projectNeutral", &AppKitColor::projectNeutral, 0xFF737A80 },
    TokenCase { "appKit_border", &AppKitColor::border, 0x12FFFFFF },
    TokenCase { "appKit_borderSoft", &AppKitColor::borderSoft, 0x0BFFFFFF },
    TokenCase { "appKit_tint3", &AppKitColor::tint3, 0x09FFFFFF },
    TokenCase { "appKit_selection", &AppKitColor::selection, 0x0CFFFFFF },
    TokenCase { "appKit_selectionBorder", &AppKitColor::selectionBorder, 0x28FFFFFF },
    TokenCase { "appKit_shadowStrong", &AppKitColor::shadowStrong, 0x73000000 },
};

INSTANTIATE_TEST_SUITE_P(Palette, AppColorToken, testing::ValuesIn(palette),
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
