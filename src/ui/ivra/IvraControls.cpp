#include "ui/ivra/IvraControls.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"

#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"

#include <QLabel>
#include <QToolButton>

namespace IvraControls {

QLabel* label(const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    setColor(label, color);
    return label;
}

namespace {

const char* const colorProperty = "ivraColor";

void applySheet(QLabel* label)
{
    const QColor color = label->property(colorProperty).value<QColor>();
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: transparent; padding: 0px; }")
                             .arg(color.name(QColor::HexArgb)));
}

} // namespace

void setColor(QLabel* label, const QColor& color)
{
    // A style sheet, so a parent's own style sheet cannot turn the text black.
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    label->setProperty(colorProperty, color);
    applySheet(label);
}

QToolButton* symbolButton(const QString& symbol, const QString& help, int symbolSize, QSize box, const QColor& color,
    std::function<void()> action, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(AppIcons::symbolIcon(symbol, color, symbolSize));
    button->setIconSize(QSize(symbolSize, symbolSize));
    button->setFixedSize(box);
    button->setToolTip(help);
    button->setAccessibleName(help);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::StrongFocus);
    // Plain: nothing but the ring changes under the pointer, the press or the focus.
    button->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    FocusRingOverlay::attach(button, 4);
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QAbstractButton* textButton(const QString& text, const QColor& color, std::function<void()> action, QWidget* parent)
{
    // Plain: the text alone, flush with the column it stands in; only the ring shows focus.
    ShellButton::Look look = ShellButton::plainLook(color, [] {
        QFont font;
        font.setPixelSize(AppUIFontSize::caption);
        font.setWeight(QFont::Medium);
        return font;
    }());
    look.paddingLeft = look.paddingRight = 0;
    look.fixedHeight = 0;
    look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    auto* button = new ShellButton(text, QString(), look, parent);
    button->setAccessibleName(text);
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, AppColor::borderSoft());
    line->setPalette(colours);
    return line;
}

} // namespace IvraControls
