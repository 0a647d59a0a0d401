#include "ui/style/AppMenuStyle.h"

#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppPalette.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

namespace AppMenuStyle {

namespace {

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
        case PE_IndicatorCheckBox:
            drawCheckBox(option, painter);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    // The pictures Qt's dialogs and calendar take from the style: ours in place of Qt's own
    // (green arrows, light folders), which the dark scheme does not have.
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (const auto symbol = symbolFor(icon))
            return AppIcons::symbolIcon(QString::fromLatin1(symbol->name), symbol->color, 16);
        return QProxyStyle::standardIcon(icon, option, widget);
    }

    // A dialog's buttons say their words alone: the platform would give them Qt's own pictures
    // (a green tick on 确定).
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    // A check box's box in the tokens; ticked, our ticked square (its tick cut out of the accent
    // over the text on the accent): the base style would draw a mark of its own. Disabled, the
    // same box dimmed as a whole, so the tick stays lighter than its square.
    static void drawCheckBox(const QStyleOption* option, QPainter* painter)
    {
        if (option->state & State_Enabled) {
            drawCheckBoxShape(option, painter);
            return;
        }
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap layer(option->rect.size() * ratio);
        layer.setDevicePixelRatio(ratio);
        layer.fill(Qt::transparent);
        QStyleOption shown(*option);
        shown.rect = QRect(QPoint(), option->rect.size());
        {
            QPainter onLayer(&layer);
            drawCheckBoxShape(&shown, &onLayer);
        }
        painter->save();
        painter->setOpacity(painter->opacity() * 0.5);
        painter->drawPixmap(option->rect.topLeft(), layer);
        painter->restore();
    }

    static void drawCheckBoxShape(const QStyleOption* option, QPainter* painter)
    {
        const bool ticked = option->state & State_On;
        const bool partial = option->state & State_NoChange;
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (ticked && !partial) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppColor::onAction());
            painter->drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
            // The symbol's square takes 17 of its 24 units.
            const int side = int(std::lround(option->rect.height() * 24.0 / 17.0));
            QRect at(0, 0, side, side);
            at.moveCenter(option->rect.center());
            painter->drawPixmap(at, AppIcons::symbol(QStringLiteral("checkmark.square.fill"), AppColor::controlToggleOn(), side, ratio));
        } else {
            painter->setPen(partial ? AppColor::controlToggleOn() : AppColor::controlStrongBorder());
            painter->setBrush(partial ? AppColor::controlToggleOn() : AppColor::controlTrack());
            painter->drawRoundedRect(box, 3, 3);
            if (partial) {
                const int side = std::max(1, option->rect.height() - 2);
                QRect at(0, 0, side, side);
                at.moveCenter(option->rect.center());
                painter->drawPixmap(at, AppIcons::symbol(QStringLiteral("minus"), AppColor::onAction(), side, ratio));
            }
        }
        painter->restore();
    }

    struct Symbol {
        const char* name;
        QColor color;
    };
    static std::optional<Symbol> symbolFor(StandardPixmap icon)
    {
        const QColor& muted = AppColor::textMuted();
        switch (icon) {
        case SP_ArrowLeft:
        case SP_ArrowBack:
            return Symbol { "chevron.left", muted };
        case SP_ArrowRight:
        case SP_ArrowForward:
            return Symbol { "chevron.right", muted };
        case SP_ArrowUp:
        case SP_FileDialogToParent:
            return Symbol { "arrow.up", muted };
        case SP_ArrowDown:
            return Symbol { "arrow.down", muted };
        case SP_FileDialogNewFolder:
            return Symbol { "plus", muted };
        case SP_FileDialogDetailedView:
            return Symbol { "list.bullet.rectangle", muted };
        case SP_FileDialogListView:
            return Symbol { "line.3.horizontal", muted };
        case SP_DirIcon:
        case SP_DirOpenIcon:
        case SP_DirClosedIcon:
        case SP_DirLinkIcon:
        case SP_DirLinkOpenIcon:
            return Symbol { "folder", AppColor::temporalSignal() };
        case SP_FileIcon:
        case SP_FileLinkIcon:
            return Symbol { "note.text", muted };
        case SP_DirHomeIcon:
            return Symbol { "person", muted };
        case SP_ComputerIcon:
        case SP_DesktopIcon:
            return Symbol { "macwindow", muted };
        case SP_DriveHDIcon:
        case SP_DriveFDIcon:
        case SP_DriveCDIcon:
        case SP_DriveDVDIcon:
        case SP_DriveNetIcon:
            return Symbol { "externaldrive", muted };
        case SP_TrashIcon:
            return Symbol { "trash", muted };
        case SP_MessageBoxWarning:
            return Symbol { "exclamationmark.circle", AppColor::warning() };
        case SP_MessageBoxCritical:
            return Symbol { "exclamationmark.circle", AppColor::danger() };
        case SP_MessageBoxInformation:
        case SP_MessageBoxQuestion:
            return Symbol { "exclamationmark.circle", AppColor::textSecondary() };
        default:
            return std::nullopt;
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
    // First: a class's palette below is resolved against the application's.
    QApplication::setPalette(AppPalette::application());
    QToolTip::setPalette(AppPalette::popup(AppColor::raisedSurface()));
    QApplication::setPalette(AppPalette::popup(AppColor::panel()), "QMenu");
    // The frame around a drop-down's list, whose strips above and below the rows show it; its
    // current row in the highlight, as a selection is.
    QPalette list = AppPalette::popup(AppColor::raisedSurface());
    const QPalette application = AppPalette::application();
    for (const QPalette::ColorRole role : { QPalette::Highlight, QPalette::HighlightedText })
        list.setColor(role, application.color(role));
    QApplication::setPalette(list, "QComboBoxPrivateContainer");
    // Once: a new style restyles every widget.
    QStyle* current = QApplication::style();
    if (current && current->objectName() != QLatin1String("pallamo-popup-panels"))
        QApplication::setStyle(new PopupPanelStyle(QStyleFactory::create(current->name())));
}

} // namespace AppMenuStyle
