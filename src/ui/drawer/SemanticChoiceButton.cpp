#include "ui/drawer/SemanticChoiceButton.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

SemanticChoiceButton::SemanticChoiceButton(const QString& title, bool isSelected, bool showsBorder, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(isSelected)
    , m_showsBorder(showsBorder)
{
    setText(title);
    setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(title);
}

SemanticChoiceButton* SemanticChoiceButton::createChoice(const QString& name, QWidget* parent)
{
    return new SemanticChoiceButton(QStringLiteral("新建「") + name + QStringLiteral("」"), false, false, parent);
}

QLabel* SemanticChoiceButton::sectionTitle(const QString& title, QWidget* parent)
{
    QLabel* label = DrawerPainting::label(title, AppUIFontSize::micro, QFont::Medium, AppColor::textFaint(), parent);
    label->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x1);
    return label;
}

QSize SemanticChoiceButton::sizeHint() const
{
    // Inset, title, the row's 12 and a flexible space, then the checkmark with the row's 12 before it, inset.
    const int checkmark = m_selected ? AppSpacing::x3 + AppUIFontSize::caption : 0;
    return { AppSpacing::x3 + DrawerPainting::textWidth(font(), text()) + AppSpacing::x3 + checkmark + AppSpacing::x3,
        minimumRowHeight };
}

QRectF SemanticChoiceButton::titleRect() const
{
    qreal right = width() - AppSpacing::x3;
    if (m_selected)
        right -= AppUIFontSize::caption + AppSpacing::x3;
    right -= AppSpacing::x3;
    return { qreal(AppSpacing::x3), 0, std::max<qreal>(0, right - AppSpacing::x3), qreal(height()) };
}

void SemanticChoiceButton::paintOutlinedShape(QPainter& painter) const
{
    QColor fill;
    if (m_selected)
        fill = AppColor::selection();
    else if (m_showsBorder)
        fill = AppColor::tint3();
    QColor stroke;
    if (m_showsBorder)
        stroke = m_selected ? AppColor::controlBorder() : AppColor::borderSoft();
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, fill, stroke);
}

void SemanticChoiceButton::paintEvent(QPaintEvent*)
{
    if (m_showsBorder)
        keepOutlineBehind(this);
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    paintOutlinedShape(painter);

    if (m_selected) {
        const qreal checkSide = AppUIFontSize::caption;
        DrawerSymbol::paint(painter, QStringLiteral("checkmark"),
            QRectF(bounds.width() - AppSpacing::x3 - checkSide, bounds.center().y() - checkSide / 2, checkSide, checkSide),
            AppColor::textSecondary());
    }
    painter.setFont(font());
    painter.setPen(AppColor::textSecondary());
    const QRectF textRect = titleRect();
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
    FocusRing::paint(painter, this, bounds, AppRadius::small);
}
