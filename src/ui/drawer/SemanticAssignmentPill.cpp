#include "ui/drawer/SemanticAssignmentPill.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int barWidth = 3;
constexpr int iconSide = AppUIFontSize::caption;
constexpr int chevronSide = 10;

} // namespace

SemanticAssignmentPill::SemanticAssignmentPill(
    QString fieldName, QString selectedIcon, bool showsDisclosure, QWidget* parent)
    : QAbstractButton(parent)
    , m_fieldName(std::move(fieldName))
    , m_selectedIcon(std::move(selectedIcon))
    , m_showsDisclosure(showsDisclosure)
{
    setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setAccessibleName(m_fieldName);
}

void SemanticAssignmentPill::setValue(
    const std::optional<QString>& value, const std::optional<ThemeColorToken>& colorToken)
{
    m_value = value;
    m_colorToken = colorToken;
    setAccessibleDescription(displayedText());
    updateGeometry();
    update();
}

QString SemanticAssignmentPill::displayedText() const
{
    return m_value ? *m_value : m_fieldName;
}

QString SemanticAssignmentPill::displayedIcon() const
{
    return m_value ? m_selectedIcon : QStringLiteral("plus");
}

void SemanticAssignmentPill::setOutlineOverride(const std::optional<QColor>& color)
{
    m_outline = color;
    update();
    updateOutlineBehind(this);
}

QSize SemanticAssignmentPill::sizeHint() const
{
    int width = AppSpacing::x3 * 2;
    if (showsColorBar())
        width += barWidth + AppSpacing::x2;
    width += iconSide + AppSpacing::x2;
    // The width follows the text; only a row without room for it elides it.
    width += DrawerPainting::textWidth(font(), displayedText());
    if (m_showsDisclosure)
        width += AppSpacing::x2 + AppSpacing::x1 + chevronSide;
    return { width, pillHeight };
}

QSize SemanticAssignmentPill::minimumSizeHint() const
{
    return { pillHeight * 2, pillHeight };
}

void SemanticAssignmentPill::paintOutlinedShape(QPainter& painter) const
{
    // The face of a plain button: the press changes nothing.
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::pill, AppColor::tint3(), AppColor::border());
    if (m_outline)
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::pill, {}, *m_outline);
}

void SemanticAssignmentPill::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    paintOutlinedShape(painter);

    const QColor foreground = m_value ? AppColor::textPrimary() : AppColor::textSecondary();
    qreal x = AppSpacing::x3;
    const qreal midY = bounds.center().y();
    if (showsColorBar()) {
        DrawerPainting::roundedRect(painter, QRectF(x, midY - 8, barWidth, 16), 1, AppColor::projectColor(*m_colorToken));
        x += barWidth + AppSpacing::x2;
    }
    DrawerSymbol::paint(painter, displayedIcon(), QRectF(x, midY - iconSide / 2.0, iconSide, iconSide), foreground);
    x += iconSide + AppSpacing::x2;

    qreal right = bounds.width() - AppSpacing::x3;
    if (m_showsDisclosure) {
        const QRectF chevron(right - chevronSide, midY - chevronSide / 2.0, chevronSide, chevronSide);
        DrawerSymbol::paint(painter, QStringLiteral("chevron.down"), chevron, AppColor::textMuted());
        right -= chevronSide + AppSpacing::x1 + AppSpacing::x2;
    }
    const QFontMetrics metrics(font());
    const QString text = metrics.elidedText(displayedText(), Qt::ElideRight, static_cast<int>(std::max(0.0, right - x)));
    painter.setFont(font());
    painter.setPen(foreground);
    painter.drawText(QRectF(x, 0, right - x, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    FocusRing::paint(painter, this, bounds, bounds.height() / 2);
}
