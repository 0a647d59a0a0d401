#include "ui/style/AppColor.h"

#include "core/DesignTokenRGBA.h"

namespace AppColor {

namespace {

QColor fromHex(const char* hex)
{
    const auto rgba = DesignTokenRGBA::fromHex(QString::fromLatin1(hex));
    return QColor::fromRgbF(static_cast<float>(rgba.red), static_cast<float>(rgba.green),
        static_cast<float>(rgba.blue), static_cast<float>(rgba.alpha));
}

} // namespace

#define PALLAMO_COLOR_TOKEN(name, hex)                                                                  \
    const QColor& name()                                                                                \
    {                                                                                                   \
        static const QColor color = fromHex(hex);                                                       \
        return color;                                                                                   \
    }

PALLAMO_COLOR_TOKEN(canvas, "#0B0F12")
PALLAMO_COLOR_TOKEN(panel, "#0E1215")
PALLAMO_COLOR_TOKEN(workbench, "#151A1E")
PALLAMO_COLOR_TOKEN(raisedSurface, "#1A1F23")

PALLAMO_COLOR_TOKEN(textPrimary, "#EEF1F2")
PALLAMO_COLOR_TOKEN(textSecondary, "#CDD2D5")
PALLAMO_COLOR_TOKEN(textMuted, "#90979C")
PALLAMO_COLOR_TOKEN(textFaint, "#656C71")

PALLAMO_COLOR_TOKEN(temporalSignal, "#6F9FD0")
PALLAMO_COLOR_TOKEN(temporalSignalMuted, "#527A9E")

PALLAMO_COLOR_TOKEN(controlTrack, "#14191D")
PALLAMO_COLOR_TOKEN(controlSelected, "#252B30")
PALLAMO_COLOR_TOKEN(controlPressed, "#2E353A")
PALLAMO_COLOR_TOKEN(controlBorder, "#32393E")
PALLAMO_COLOR_TOKEN(controlFocus, "#667077")
PALLAMO_COLOR_TOKEN(controlEmphasized, "#3E474E")
PALLAMO_COLOR_TOKEN(controlEmphasizedHover, "#4A545C")
PALLAMO_COLOR_TOKEN(controlEmphasizedPressed, "#343B41")
PALLAMO_COLOR_TOKEN(controlStrongBorder, "#626D75")
PALLAMO_COLOR_TOKEN(controlToggleOn, "#6F9FD0")

PALLAMO_COLOR_TOKEN(action, "#293137")
PALLAMO_COLOR_TOKEN(actionHover, "#343D43")
PALLAMO_COLOR_TOKEN(actionActive, "#22292E")
PALLAMO_COLOR_TOKEN(onAction, "#EEF1F2")

PALLAMO_COLOR_TOKEN(meterTrack, "#22282C")
PALLAMO_COLOR_TOKEN(meterFill, "#527A9E")
PALLAMO_COLOR_TOKEN(loadingIndicator, "#737A80")

PALLAMO_COLOR_TOKEN(notchBackdrop, "#020203")
PALLAMO_COLOR_TOKEN(notchRecordingAccent, "#52C2FF")
PALLAMO_COLOR_TOKEN(notchFocusAccent, "#61B3FF")

PALLAMO_COLOR_TOKEN(success, "#3FB950")
PALLAMO_COLOR_TOKEN(warning, "#E3B341")
PALLAMO_COLOR_TOKEN(danger, "#F85149")

PALLAMO_COLOR_TOKEN(projectTeal, "#49B5C0")
PALLAMO_COLOR_TOKEN(projectOrange, "#DE804E")
PALLAMO_COLOR_TOKEN(projectBlue, "#6F93DF")
PALLAMO_COLOR_TOKEN(projectRose, "#D163A2")
PALLAMO_COLOR_TOKEN(projectGreen, "#63AD76")
PALLAMO_COLOR_TOKEN(projectAmber, "#D2A33E")
PALLAMO_COLOR_TOKEN(projectPlum, "#9874B8")
PALLAMO_COLOR_TOKEN(projectLime, "#A8C85C")
PALLAMO_COLOR_TOKEN(projectNeutral, "#737A80")

PALLAMO_COLOR_TOKEN(border, "#FFFFFF12")
PALLAMO_COLOR_TOKEN(borderSoft, "#FFFFFF0B")
PALLAMO_COLOR_TOKEN(tint2, "#FFFFFF06")
PALLAMO_COLOR_TOKEN(tint3, "#FFFFFF09")
PALLAMO_COLOR_TOKEN(ringTrack, "#FFFFFF14")
PALLAMO_COLOR_TOKEN(selection, "#FFFFFF0C")
PALLAMO_COLOR_TOKEN(selectionStrong, "#FFFFFF14")
PALLAMO_COLOR_TOKEN(selectionBorder, "#FFFFFF28")
PALLAMO_COLOR_TOKEN(shadow, "#00000052")
PALLAMO_COLOR_TOKEN(shadowStrong, "#00000073")

#undef PALLAMO_COLOR_TOKEN

const QColor& projectColor(ThemeColorToken token)
{
    switch (token) {
    case ThemeColorToken::focus:
        return projectTeal();
    case ThemeColorToken::research:
        return projectBlue();
    case ThemeColorToken::communication:
        return projectRose();
    case ThemeColorToken::rest:
        return projectGreen();
    case ThemeColorToken::deviate:
        return projectAmber();
    case ThemeColorToken::orange:
        return projectOrange();
    case ThemeColorToken::plum:
        return projectPlum();
    case ThemeColorToken::lime:
        return projectLime();
    case ThemeColorToken::unconfirmed:
        return projectNeutral();
    }
    return projectNeutral();
}

} // namespace AppColor
