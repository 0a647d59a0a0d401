#include "ui/dayplan/DayPlanControls.h"
#include "ui/controls/PaintedAccessibility.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include "ui/controls/BlurredShadow.h"
#include "ui/controls/FocusRing.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

class Dot : public QWidget {
public:
    Dot(QColor color, int diameter, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        setFixedSize(diameter, diameter);
        PaintedAccessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// The project's colour; the text beside it names the project.
class ColorBar : public QWidget {
public:
    ColorBar(QColor color, int width, qreal radius, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
        , m_radius(radius)
    {
        setFixedWidth(width);
        PaintedAccessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_color;
    qreal m_radius;
};

} // namespace

namespace DayPlanControls {

ShellButton* iconButton(const QString& symbol, const QString& help, int side, const QColor& foreground,
    const QColor& fill, QWidget* parent, int iconSize)
{
    ShellButton::Look look = ShellButton::plainLook(foreground, QFont(), fill);
    look.radius = AppRadius::small;
    look.iconSize = iconSize;
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = side;
    auto* button = new ShellButton(QString(), symbol, look, parent);
    button->setFixedSize(side, side);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

QWidget* dot(const QColor& color, int diameter, QWidget* parent) { return new Dot(color, diameter, parent); }

QWidget* colorBar(const QColor& color, int width, qreal radius, QWidget* parent)
{
    return new ColorBar(color, width, radius, parent);
}

QString withShortClausesWhole(const QString& text)
{
    static const QString marks = QStringLiteral("，。、：；（）“”《》！？,.:;()\"' \n");
    constexpr int shortClause = 6;
    QString result;
    qsizetype clauseStart = 0;
    const auto flush = [&](qsizetype end) {
        const QStringView clause = QStringView(text).mid(clauseStart, end - clauseStart);
        const bool glue = clause.size() > 1 && clause.size() <= shortClause;
        for (qsizetype i = 0; i < clause.size(); ++i) {
            if (glue && i > 0)
                result += QChar(0x2060);
            result += clause[i];
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!marks.contains(text[i]))
            continue;
        flush(i);
        // A closing mark stays with its clause, so it never starts a line either.
        static const QString closing = QStringLiteral("，。、：；）”》！？");
        if (i > clauseStart && closing.contains(text[i]))
            result += QChar(0x2060);
        result += text[i];
        clauseStart = i + 1;
    }
    flush(text.size());
    return result;
}

QWidget* reservedState(const QString& text, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("reservedState"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), box));
    QLabel* label
        = DrawerPainting::label(text, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setMinimumHeight(158);
    column->addWidget(label, 1);
    column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), box));
    return box;
}

QPixmap dragPreview(QSize size, const QColor& bar, const QString& title, const QString& detail)
{
    QPixmap preview(size);
    preview.fill(Qt::transparent);
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill covers the whole card, to its edges.
    DrawerPainting::roundedRect(painter, QRectF(QPointF(0, 0), QSizeF(size)), AppRadius::small,
        AppColor::controlSelected());
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    painter.drawRoundedRect(QRectF(AppSpacing::x3, 14, 4, size.height() - 28), 2, 2);
    const int textLeft = AppSpacing::x3 + 4 + AppSpacing::x3;
    const int textWidth = size.width() - textLeft - AppSpacing::x3;
    const QFont titleFont = DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold);
    const QFont detailFont = DrawerPainting::font(AppUIFontSize::caption, QFont::Normal);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics detailMetrics(detailFont);
    // The title over the second line, 4 apart, the two centred in the card's height.
    const int titleHeight = titleMetrics.height();
    const int stackHeight = detail.isEmpty() ? titleHeight : titleHeight + AppSpacing::x1 + detailMetrics.height();
    const int top = (size.height() - stackHeight) / 2;
    painter.setPen(AppColor::textPrimary());
    painter.setFont(titleFont);
    painter.drawText(QRect(textLeft, top, textWidth, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(title, Qt::ElideRight, textWidth));
    if (!detail.isEmpty()) {
        painter.setPen(AppColor::textMuted());
        painter.setFont(detailFont);
        painter.drawText(QRect(textLeft, top + titleHeight + AppSpacing::x1, textWidth, detailMetrics.height()),
            Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(detail, Qt::ElideRight, textWidth));
    }
    return preview;
}

QPixmap shadowedDragPreview(QSize size, const QColor& bar, const QString& title, const QString& detail)
{
    const BlurredShadow::Look shadow { AppColor::shadowStrong(), AppSpacing::x3, QPointF(0, AppSpacing::x2) };
    const QPoint at = shadowedCardAt;
    QPixmap picture(size + QSize(2 * at.x(), 2 * at.y() + AppSpacing::x2));
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    BlurredShadow::paintRounded(painter, QRectF(QPointF(at), QSizeF(size)), AppRadius::small, shadow);
    painter.drawPixmap(at, dragPreview(size, bar, title, detail));
    return picture;
}

} // namespace DayPlanControls

DayPlanCard::DayPlanCard(QColor fill, QColor outline, int radius, int shadowBlur, QWidget* parent)
    : QFrame(parent)
    , m_fill(std::move(fill))
    , m_outline(std::move(outline))
    , m_radius(radius)
    , m_shadow(shadowBlur)
{
    if (m_shadow > 0)
        setShadow(m_shadow, m_shadow / 2.0, AppColor::shadowStrong());
}

void DayPlanCard::setShadow(int radius, double offsetY, const QColor& color)
{
    m_shadow = radius;
    m_shadowOffset = offsetY;
    m_shadowColor = color;
    if (radius <= 0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = new QGraphicsDropShadowEffect(this);
    effect->setBlurRadius(radius * 2);
    effect->setOffset(0, offsetY);
    effect->setColor(color);
    setGraphicsEffect(effect);
}

std::optional<BlurredShadow::Look> DayPlanCard::shadowLook() const
{
    if (m_shadow <= 0)
        return std::nullopt;
    return BlurredShadow::Look { m_shadowColor, qreal(m_shadow), QPointF(0, m_shadowOffset) };
}

void DayPlanCard::setFill(const QColor& fill)
{
    m_fill = fill;
    update();
}

void DayPlanCard::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), m_radius, m_fill, m_outline);
}

void DayPlanCard::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

DayPlanClickableArea::DayPlanClickableArea(QWidget* parent)
    : QAbstractButton(parent)
{
}

QSize DayPlanClickableArea::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(); }
QSize DayPlanClickableArea::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(); }

void DayPlanClickableArea::paintEvent(QPaintEvent*)
{
    // Nothing of its own but the keyboard's ring around what it holds.
    QPainter painter(this);
    FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
}
