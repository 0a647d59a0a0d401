#include "ui/direction/DirectionControls.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/OutlinedControl.h"

#include "ui/direction/DirectionSurfacePresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"

#include <QPainter>

#include <algorithm>

namespace DirectionStyles {

ShellButton::Look inlineSegment(bool isSelected)
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.foreground = isSelected ? AppColor::textPrimary() : AppColor::textMuted();
    look.fill = isSelected ? AppColor::controlSelected() : QColor();
    look.fillHover = look.fill;
    look.fillPressed = look.fill;
    look.radius = 4;
    look.paddingLeft = look.paddingRight = 10;
    look.fixedHeight = 26;
    return look;
}

ShellButton::Look quietPrimary()
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.foreground = AppColor::onAction();
    QColor pressedText = AppColor::onAction();
    pressedText.setAlphaF(0.75);
    look.foregroundPressed = pressedText;
    look.fill = AppColor::action();
    look.fillHover = AppColor::action();
    look.fillPressed = AppColor::actionActive();
    look.border = AppColor::actionHover();
    look.radius = 5;
    look.paddingLeft = look.paddingRight = 12;
    look.fixedHeight = 30;
    return look;
}

ShellButton::Look quietGhost()
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.foreground = AppColor::textMuted();
    QColor pressedText = AppColor::textMuted();
    pressedText.setAlphaF(0.7);
    look.foregroundPressed = pressedText;
    look.radius = 5;
    look.paddingLeft = look.paddingRight = 10;
    look.fixedHeight = 30;
    return look;
}

ShellButton* closeButton(QWidget* parent, int iconSize, int box)
{
    ShellButton::Look look = ShellButton::plainLook(AppColor::textMuted());
    look.iconSize = iconSize;
    look.paddingLeft = look.paddingRight = (box - iconSize) / 2;
    look.fixedHeight = box;
    auto* button = new ShellButton(QString(), QStringLiteral("xmark"), look, parent);
    button->setFixedSize(box, box);
    button->setToolTip(QStringLiteral("关闭"));
    button->setAccessibleName(QStringLiteral("关闭"));
    return button;
}

QLineEdit* textField(const QString& placeholder, bool monospaced, QWidget* parent)
{
    auto* field = new OutlinedLineEdit(5, AppColor::controlTrack(), AppColor::border(), parent);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setFixedHeight(38);
    field->setFont(DrawerPainting::font(14, QFont::Normal, monospaced));
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { background: transparent; border: none; padding: 0 12px; color: %1;"
        " selection-background-color: %2; }")
                             .arg(AppColor::textPrimary().name(), AppColor::temporalSignalMuted().name()));
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    field->setPalette(palette);
    return field;
}

} // namespace DirectionStyles

// --- DirectionQuietRow ---

DirectionQuietRow::DirectionQuietRow(QWidget* parent)
    : QAbstractButton(parent)
{
    setMinimumHeight(72);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DirectionQuietRow::setContent(const Direction& direction, ThemeColorToken colorToken, bool isSelected)
{
    if (direction == m_direction && colorToken == m_token && isSelected == m_selected)
        return;
    m_direction = direction;
    m_token = colorToken;
    m_selected = isSelected;
    setAccessibleName(direction.name + QStringLiteral("，") + expectationText());
    update();
}

QString DirectionQuietRow::expectationText() const { return DirectionSurfacePresentation::expectationText(m_direction); }

QSize DirectionQuietRow::sizeHint() const { return { 480, 72 }; }

void DirectionQuietRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    if (m_selected)
        painter.fillRect(r, AppColor::controlSelected());
    painter.fillRect(QRectF(28, r.height() - 1, r.width() - 28, 1), AppColor::borderSoft());
    const qreal inset = 46;
    const QRectF swatch(inset, (r.height() - 15) / 2, 15, 15);
    ShellPainting::fillRounded(painter, swatch, 2, AppColor::projectColor(m_token));
    const QFont nameFont = DrawerPainting::font(16, QFont::DemiBold);
    const QFont metaFont = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
    const QString expectation = expectationText();
    const int expectationWidth = QFontMetrics(metaFont).horizontalAdvance(expectation);
    const qreal nameLeft = swatch.right() + 18;
    const qreal right = r.width() - inset;
    // The row's spacing of 18 on both sides of a gap of at least 16.
    const qreal nameRoom = std::max<qreal>(0, right - expectationWidth - (18 + 16 + 18) - nameLeft);
    painter.setFont(nameFont);
    painter.setPen(AppColor::textPrimary());
    painter.drawText(QRectF(nameLeft, 0, nameRoom, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(nameFont).elidedText(m_direction.name, Qt::ElideRight, int(nameRoom)));
    painter.setFont(metaFont);
    painter.setPen(m_direction.expectation ? AppColor::textMuted() : AppColor::textFaint());
    painter.drawText(QRectF(0, 0, right, r.height()), Qt::AlignVCenter | Qt::AlignRight, expectation);
    FocusRing::paint(painter, this, r, 4);
}

// --- DirectionLabelChip ---

DirectionLabelChip::DirectionLabelChip(const QUuid& labelID, const QString& name, QWidget* parent)
    : QAbstractButton(parent)
    , m_labelID(labelID)
{
    setText(name);
    setAccessibleName(name);
    // Checkable so assistive tools read it as a check box that says whether it is ticked.
    setCheckable(true);
    // As high as its row: the 14-pixel symbol beside one 13-pixel line.
    setFixedHeight(std::max(14, QFontMetrics(DrawerPainting::font(AppUIFontSize::body, QFont::Normal)).height()));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumWidth(10);
}

void DirectionLabelChip::setTicked(bool ticked)
{
    setChecked(ticked);
    if (ticked == m_ticked)
        return;
    m_ticked = ticked;
    update();
}

QSize DirectionLabelChip::sizeHint() const { return { 140, height() }; }

void DirectionLabelChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString symbol = m_ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square");
    const QPixmap icon = AppIcons::symbol(symbol, m_ticked ? AppColor::textPrimary() : AppColor::textFaint(), 14,
        devicePixelRatioF());
    painter.drawPixmap(QPointF(0, (height() - 14) / 2.0), icon);
    const QFont font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
    painter.setFont(font);
    painter.setPen(m_ticked ? AppColor::textPrimary() : AppColor::textMuted());
    const int left = 14 + 8;
    // The row's 8 stand before the flexible space that ends it.
    const int room = std::max(0, width() - left - 8);
    painter.drawText(QRect(left, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
        QFontMetrics(font).elidedText(text(), Qt::ElideRight, room));
    FocusRing::paint(painter, this, QRectF(rect()), 3);
}
