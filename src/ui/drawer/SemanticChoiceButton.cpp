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
    return { fontMetrics().horizontalAdvance(text()) + AppSpacing::x3 * 3 + 12, minimumRowHeight };
}

void SemanticChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = QRectF(rect());
    QColor fill;
    if (m_selected)
        fill = AppColor::selection();
    else if (m_showsBorder)
        fill = AppColor::tint3();
    QColor stroke;
    if (m_showsBorder)
        stroke = m_selected ? AppColor::controlBorder() : AppColor::borderSoft();
    DrawerPainting::roundedRect(painter, bounds, AppRadius::small, fill, stroke);

    const qreal checkSide = AppUIFontSize::caption;
    qreal right = bounds.width() - AppSpacing::x3;
    if (m_selected) {
        DrawerSymbol::paint(painter, QStringLiteral("checkmark"),
            QRectF(right - checkSide, bounds.center().y() - checkSide / 2, checkSide, checkSide),
            AppColor::textSecondary());
        right -= checkSide + AppSpacing::x3;
    }
    painter.setFont(font());
    painter.setPen(AppColor::textSecondary());
    const QRectF textRect(AppSpacing::x3, 0, right - AppSpacing::x3, bounds.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
        fontMetrics().elidedText(text(), Qt::ElideRight, static_cast<int>(textRect.width())));
    FocusRing::paint(painter, this, bounds, AppRadius::small);
}
