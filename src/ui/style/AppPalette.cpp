#include "ui/style/AppPalette.h"

#include "ui/style/AppColor.h"

namespace AppPalette {

namespace {

constexpr QPalette::ColorGroup groups[] = { QPalette::Active, QPalette::Inactive, QPalette::Disabled };

void setTexts(QPalette& palette, QPalette::ColorGroup group, const QColor& text)
{
    for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
             QPalette::ToolTipText, QPalette::BrightText })
        palette.setColor(group, role, text);
}

// The bevels the platform styles draw from: the control border, a shade either side.
void setBevels(QPalette& palette, QPalette::ColorGroup group)
{
    palette.setColor(group, QPalette::Light, AppColor::controlEmphasized());
    palette.setColor(group, QPalette::Midlight, AppColor::controlStrongBorder().darker(150));
    palette.setColor(group, QPalette::Mid, AppColor::controlBorder());
    palette.setColor(group, QPalette::Dark, AppColor::controlTrack());
    palette.setColor(group, QPalette::Shadow, AppColor::canvas());
}

} // namespace

QPalette application()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : groups) {
        const bool disabled = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, AppColor::canvas());
        palette.setColor(group, QPalette::Base, AppColor::controlTrack());
        palette.setColor(group, QPalette::AlternateBase, AppColor::workbench());
        palette.setColor(group, QPalette::Button, disabled ? AppColor::controlTrack() : AppColor::action());
        palette.setColor(group, QPalette::ToolTipBase, AppColor::raisedSurface());
        setTexts(palette, group, disabled ? AppColor::textFaint() : AppColor::textPrimary());
        palette.setColor(group, QPalette::PlaceholderText, AppColor::textFaint());
        palette.setColor(group, QPalette::Highlight, disabled ? AppColor::controlSelected() : AppColor::temporalSignalMuted());
        palette.setColor(group, QPalette::HighlightedText, disabled ? AppColor::textFaint() : AppColor::textPrimary());
        palette.setColor(group, QPalette::Link, disabled ? AppColor::textFaint() : AppColor::temporalSignal());
        palette.setColor(group, QPalette::LinkVisited, disabled ? AppColor::textFaint() : AppColor::temporalSignalMuted());
        setBevels(palette, group);
    }
    return palette;
}

QPalette popup(const QColor& surface)
{
    QPalette palette = application();
    for (const QPalette::ColorGroup group : groups) {
        const QColor& text = group == QPalette::Disabled ? AppColor::textFaint() : AppColor::textPrimary();
        for (const QPalette::ColorRole role :
            { QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::ToolTipBase })
            palette.setColor(group, role, surface);
        setTexts(palette, group, text);
        palette.setColor(group, QPalette::HighlightedText, text);
        palette.setColor(group, QPalette::Highlight, AppColor::controlSelected());
        for (const QPalette::ColorRole role :
            { QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow })
            palette.setColor(group, role, AppColor::controlBorder());
    }
    return palette;
}

} // namespace AppPalette
