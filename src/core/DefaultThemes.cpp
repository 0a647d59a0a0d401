#include "core/DefaultThemes.h"

namespace DefaultTodayData {

namespace {

Theme builtIn(const char* id, const char* name, ThemeColorToken token)
{
    return { QUuid::fromString(QLatin1String(id)), QString::fromUtf8(name), token, false };
}

} // namespace

const Theme& corvaneTheme()
{
    static const Theme theme = builtIn("0E6A3690-902B-4C11-B4A1-76064F49A001", "Corvane", ThemeColorToken::focus);
    return theme;
}

const Theme& researchTheme()
{
    static const Theme theme = builtIn("0E6A3690-902B-4C11-B4A1-76064F49A002", "产品调研", ThemeColorToken::research);
    return theme;
}

const Theme& communicationTheme()
{
    static const Theme theme
        = builtIn("0E6A3690-902B-4C11-B4A1-76064F49A003", "工作", ThemeColorToken::communication);
    return theme;
}

const Theme& personalTheme()
{
    static const Theme theme = builtIn("0E6A3690-902B-4C11-B4A1-76064F49A004", "个人 / 生活", ThemeColorToken::rest);
    return theme;
}

const Theme& entertainmentTheme()
{
    static const Theme theme = builtIn("0E6A3690-902B-4C11-B4A1-76064F49A005", "娱乐", ThemeColorToken::deviate);
    return theme;
}

const Theme& unconfirmedTheme()
{
    static const Theme theme
        = builtIn("0E6A3690-902B-4C11-B4A1-76064F49A006", "未归类", ThemeColorToken::unconfirmed);
    return theme;
}

const std::vector<Theme>& themes()
{
    static const std::vector<Theme> list { corvaneTheme(), researchTheme(), communicationTheme(), personalTheme(),
        entertainmentTheme(), unconfirmedTheme() };
    return list;
}

} // namespace DefaultTodayData
