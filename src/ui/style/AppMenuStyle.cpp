#include "ui/style/AppMenuStyle.h"

#include "ui/style/AppColor.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

namespace AppMenuStyle {

namespace {

QPalette popupPalette(const QColor& surface)
{
    QPalette palette;
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        const QColor& text = group == QPalette::Disabled ? AppColor::textFaint() : AppColor::textPrimary();
        for (const QPalette::ColorRole role :
            { QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::ToolTipBase })
            palette.setColor(group, role, surface);
        for (const QPalette::ColorRole role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                 QPalette::ToolTipText, QPalette::BrightText, QPalette::HighlightedText })
            palette.setColor(group, role, text);
        palette.setColor(group, QPalette::Highlight, AppColor::controlSelected());
        palette.setColor(group, QPalette::PlaceholderText, AppColor::textFaint());
        for (const QPalette::ColorRole role :
            { QPalette::Light, QPalette::Midlight, QPalette::Mid, QPalette::Dark, QPalette::Shadow })
            palette.setColor(group, role, AppColor::controlBorder());
    }
    return palette;
}

// The application's style with the popups' panels in the tokens: the framework's styles draw a
// tooltip on its palette with a border in its text colour, and a menu's or drop-down's panel a
// shade lighter than its palette. Everything else is the base style's.
class PopupPanelStyle final : public QProxyStyle {
public:
    explicit PopupPanelStyle(QStyle* base)
        : QProxyStyle(base)
    {
        setObjectName(QStringLiteral("pallamo-popup-panels"));
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelTipLabel:
        case PE_PanelMenu:
            // The surface its palette gives, inside a 1-pixel border of the control border.
            painter->fillRect(option->rect, option->palette.window());
            Q_FALLTHROUGH();
        case PE_FrameMenu:
            painter->save();
            painter->setPen(AppColor::controlBorder());
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter->restore();
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
};

} // namespace

void apply(QMenu& menu)
{
    menu.setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                                      "QMenu::item { padding: 5px 16px 5px 8px; border-radius: 4px; }"
                                      "QMenu::item:selected { background: %4; }"
                                      "QMenu::item:disabled { color: %5; }"
                                      "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
                           .arg(AppColor::panel().name(), AppColor::textSecondary().name(),
                               AppColor::controlBorder().name(), AppColor::controlSelected().name(),
                               AppColor::textFaint().name()));
}

void applyToApplication()
{
    QToolTip::setPalette(popupPalette(AppColor::raisedSurface()));
    QApplication::setPalette(popupPalette(AppColor::panel()), "QMenu");
    // The frame around a drop-down's list, whose strips above and below the rows show it.
    QApplication::setPalette(popupPalette(AppColor::raisedSurface()), "QComboBoxPrivateContainer");
    // Once: a new style restyles every widget.
    QStyle* current = QApplication::style();
    if (current && current->objectName() != QLatin1String("pallamo-popup-panels"))
        QApplication::setStyle(new PopupPanelStyle(QStyleFactory::create(current->name())));
}

} // namespace AppMenuStyle
