#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/ShadowUnderlay.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int symbolSize = AppUIFontSize::caption; // the labels' font size
constexpr int symbolGap = 6;

int labelWidth(const QFont& font, const QString& text, const QString& symbol)
{
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    return symbol.isEmpty() ? textWidth : textWidth + symbolSize + symbolGap;
}

// The label centred in `rect`: the symbol, then the text.
void paintLabel(QPainter& painter, const QRect& rect, const QFont& font, const QString& text, const QString& symbol,
    const QColor& color, qreal dpr)
{
    painter.setFont(font);
    const int width = labelWidth(font, text, symbol);
    int x = rect.center().x() - width / 2 + 1;
    if (!symbol.isEmpty()) {
        const QPixmap pixmap = AppIcons::symbol(symbol, color, symbolSize, dpr);
        painter.drawPixmap(QRect(x, rect.center().y() - symbolSize / 2 + 1, symbolSize, symbolSize), pixmap);
        x += symbolSize + symbolGap;
    }
    painter.setPen(color);
    painter.drawText(QRect(x, rect.top(), rect.right() - x + 1, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

} // namespace

DailyHandoffGhostButton::DailyHandoffGhostButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    setAccessibleName(text);
    setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Medium));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DailyHandoffGhostButton::sizeHint() const
{
    return { labelWidth(font(), text(), m_symbol) + 2 * AppSpacing::x3, 32 };
}

void DailyHandoffGhostButton::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, Qt::transparent, AppColor::borderSoft());
}

void DailyHandoffGhostButton::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintOutlinedShape(painter);
    FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    const QColor color = !isEnabled() ? AppColor::textFaint() : isDown() ? AppColor::textPrimary() : AppColor::textSecondary();
    paintLabel(painter, rect(), font(), text(), m_symbol, color, devicePixelRatioF());
}

DailyHandoffPrimaryButton::DailyHandoffPrimaryButton(const QString& text, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    setText(text);
    setAccessibleName(text);
    setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::DemiBold));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DailyHandoffPrimaryButton::sizeHint() const
{
    return { labelWidth(font(), text(), m_symbol) + 2 * AppSpacing::x4, 36 };
}

void DailyHandoffPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = !isEnabled() ? AppColor::tint2() : isDown() ? AppColor::textSecondary() : AppColor::textPrimary();
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, fill, QColor());
    FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    paintLabel(painter, rect(), font(), text(), m_symbol, isEnabled() ? AppColor::canvas() : AppColor::textFaint(),
        devicePixelRatioF());
}

DailyHandoffDot::DailyHandoffDot(const QColor& color, int side, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(side, side);
}

void DailyHandoffDot::setColor(const QColor& color)
{
    m_color = color;
    update();
}

DailyHandoffBar::DailyHandoffBar(const QColor& color, int inset, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
    , m_inset(inset)
{
    setFixedWidth(4);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DailyHandoffBar::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void DailyHandoffBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(rect().adjusted(0, m_inset, 0, -m_inset), 2, 2);
}

QLabel* dailyHandoffText(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent, bool wraps)
{
    QLabel* label = DrawerPainting::label(value, size, weight, color, parent);
    label->setWordWrap(wraps);
    if (wraps)
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

void DailyHandoffDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
}

DailyHandoffSurface::DailyHandoffSurface(const QColor& fill, const QColor& stroke, bool shadow, QWidget* parent)
    : QWidget(parent)
    , m_fill(fill)
    , m_stroke(stroke)
{
    // Painted under the scroll content: the surface stands flush in its column, which would
    // cut a shadow drawn around it.
    if (shadow)
        ShadowUnderlay::cast(this, BlurredShadow::Look { AppColor::shadow(), 5, QPointF(0, 2) }, AppRadius::small);
}

void DailyHandoffSurface::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, m_fill, m_stroke);
}

void DailyHandoffSurface::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

DailyReviewHeader::DailyReviewHeader(
    const QString& title, const QString& detail, QWidget* trailing, std::function<void()> back, QWidget* parent)
    : EdgeLine(false, AppColor::borderSoft(), parent)
{
    setFixedHeight(72);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(AppLayout::gutterContent, 0, AppLayout::gutterContent, 0);
    row->setSpacing(AppSpacing::x3);

    auto* backButton = new QToolButton(this);
    backButton->setObjectName(QStringLiteral("dailyReviewBack"));
    backButton->setIcon(AppIcons::symbolIcon(QStringLiteral("chevron.left"), AppColor::textMuted(), AppUIFontSize::body));
    backButton->setIconSize(QSize(AppUIFontSize::body, AppUIFontSize::body));
    backButton->setFixedSize(24, 24);
    backButton->setAutoRaise(true);
    backButton->setToolTip(QStringLiteral("返回日概览"));
    backButton->setAccessibleName(QStringLiteral("返回日概览"));
    backButton->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    FocusRingOverlay::attach(backButton, 6);
    QObject::connect(backButton, &QToolButton::clicked, this, [back = std::move(back)] {
        if (back)
            back();
    });
    row->addWidget(backButton, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::x1);
    texts->addStretch();
    texts->addWidget(DrawerPainting::label(title, AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), this));
    m_detail = DrawerPainting::label(detail, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), this);
    m_detail->setObjectName(QStringLiteral("dailyReviewDetail"));
    texts->addWidget(m_detail);
    texts->addStretch();
    row->addLayout(texts, 1);
    if (trailing)
        row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void DailyReviewHeader::setDetail(const QString& detail)
{
    m_detail->setText(detail);
}
