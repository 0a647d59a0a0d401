#include "ui/today/PendingReviewInbox.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/controls/BlurredShadow.h"
#include "ui/shell/ShellButton.h"
#include "ui/controls/FocusRing.h"

#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/today/NativeLayerFactory.h"
#include "ui/icons/AppIcons.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

std::optional<PendingReviewInboxPresentation> PendingReviewInboxPresentation::make(std::int64_t count)
{
    if (count < 1)
        return std::nullopt;
    return PendingReviewInboxPresentation { count,
        count >= 100 ? QStringLiteral("99+") : QString::number(count),
        QStringLiteral("还有 %1 个时间块待确认。").arg(count), QStringLiteral("现在看一下？"), true };
}

namespace {

// Room around a floating row for its shadow (radius 12, 5 down).
constexpr int shadowMargin = 14;

void paintFloatingRow(QPainter& painter, const QRectF& row)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    BlurredShadow::paintRounded(painter, row, 7, BlurredShadow::Look { QColor(0, 0, 0, 82), 12, QPointF(0, 5) });
    DrawerPainting::roundedRect(
        painter, row, 7, AppColor::raisedSurface(), QColor(255, 255, 255, static_cast<int>(255 * 0.12)));
}

double drawText(
    QPainter& painter, double x, double centreY, const QString& text, const QFont& font, const QColor& color)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    const double baseline = centreY - (metrics.ascent() + metrics.descent()) / 2 + metrics.ascent();
    painter.drawText(QPointF(x, baseline), text);
    return metrics.horizontalAdvance(text);
}

// One of our symbols, `side` square, from `x` and centred on `centreY`.
void drawSymbol(QPainter& painter, const QWidget* widget, const QString& name, double x, double centreY, int side,
    const QColor& color)
{
    painter.drawPixmap(QPointF(std::round(x), std::round(centreY - side / 2.0)),
        AppIcons::symbol(name, color, side, widget->devicePixelRatioF()));
}

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(NativeLayerFactory::font(size, weight));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    return label;
}

// A plain bubble button: its text, or its symbol, or the text followed by the symbol.
ShellButton* plainButton(const QString& text, const QString& symbol, const QString& help, const QColor& color,
    std::function<void()> action)
{
    ShellButton::Look look
        = ShellButton::plainLook(color, NativeLayerFactory::font(AppUIFontSize::micro, QFont::Medium));
    look.radius = 4;
    look.iconSize = symbol.isEmpty() ? 0 : AppUIFontSize::micro;
    look.iconAfterText = !text.isEmpty();
    look.spacing = AppSpacing::x1;
    look.paddingLeft = look.paddingRight = 0;
    look.fixedHeight = 0;
    auto* button = new ShellButton(text, symbol, look);
    button->setToolTip(help);
    button->setAccessibleName(help);
    QObject::connect(button, &QAbstractButton::clicked, [action] {
        if (action)
            action();
    });
    return button;
}

} // namespace

TimelinePendingReviewInbox::TimelinePendingReviewInbox(
    const PendingReviewInboxPresentation& presentation, std::function<void()> open, QWidget* parent)
    : QAbstractButton(parent)
{
    setPresentation(presentation);
    setFixedSize(sizeHint());
    connect(this, &QAbstractButton::clicked, this, [this, open] {
        if (m_presentation.canOpenReview && open)
            open();
    });
}

void TimelinePendingReviewInbox::setPresentation(const PendingReviewInboxPresentation& presentation)
{
    // The minute's refresh hands the same figures again: the row over the timeline stays drawn.
    if (m_presented && presentation == m_presentation)
        return;
    m_presented = true;
    m_presentation = presentation;
    setAttribute(Qt::WA_TransparentForMouseEvents, !presentation.canOpenReview);
    setToolTip(presentation.canOpenReview ? QStringLiteral("打开最早的待确认时间块")
                                          : QStringLiteral("目前没有待确认的时间块"));
    setAccessibleName(QStringLiteral("待确认时间块，%1 条").arg(presentation.count));
    update();
}

QRect TimelinePendingReviewInbox::buttonRect() { return QRect(shadowMargin, shadowMargin - 4, 176, 42); }

QSize TimelinePendingReviewInbox::sizeHint() const
{
    return QSize(176 + 2 * shadowMargin, 42 + 2 * shadowMargin);
}

bool TimelinePendingReviewInbox::hitButton(const QPoint& pos) const { return buttonRect().contains(pos); }

void TimelinePendingReviewInbox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF row = buttonRect();
    // A plain button: the press draws nothing over the row.
    paintFloatingRow(painter, row);
    const QColor content = m_presentation.canOpenReview ? AppColor::textPrimary() : AppColor::textSecondary();
    const double cy = row.center().y();
    // Centred content: tray 14, "待确认", badge 32, chevron 11, with 9 between.
    const QFont titleFont = NativeLayerFactory::font(13, QFont::DemiBold);
    const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(QStringLiteral("待确认"));
    const double total = 14 + 9 + titleWidth + 9 + 32 + 9 + 11;
    double x = row.left() + (row.width() - total) / 2;
    drawSymbol(painter, this, QStringLiteral("tray"), x, cy, 14, content);
    x += 14 + 9;
    x += drawText(painter, x, cy, QStringLiteral("待确认"), titleFont, content) + 9;
    const QRectF badge(x, cy - 11, 32, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_presentation.canOpenReview ? AppColor::danger() : AppColor::controlSelected());
    painter.drawRoundedRect(badge, 11, 11);
    painter.setFont(NativeLayerFactory::font(11, QFont::Bold, true));
    painter.setPen(m_presentation.canOpenReview ? QColor(Qt::white) : AppColor::textMuted());
    painter.drawText(badge, Qt::AlignCenter, m_presentation.badgeText);
    x += 32 + 9;
    drawSymbol(painter, this, QStringLiteral("chevron.right"), x, cy, 11, AppColor::textMuted());
    FocusRing::paint(painter, this, row, 7);
}

TimelinePendingReviewCompletion::TimelinePendingReviewCompletion(
    std::function<void()> openDailyReview, QWidget* parent)
    : QAbstractButton(parent)
{
    setFixedSize(sizeHint());
    setToolTip(QStringLiteral("打开收好今天"));
    setAccessibleName(QStringLiteral("今日时间块已确认，收好今天"));
    connect(this, &QAbstractButton::clicked, this, [openDailyReview] {
        if (openDailyReview)
            openDailyReview();
    });
}

QRect TimelinePendingReviewCompletion::buttonRect() { return QRect(shadowMargin, shadowMargin - 4, 272, 42); }

QSize TimelinePendingReviewCompletion::sizeHint() const
{
    return QSize(272 + 2 * shadowMargin, 42 + 2 * shadowMargin);
}

bool TimelinePendingReviewCompletion::hitButton(const QPoint& pos) const
{
    return buttonRect().contains(pos);
}

void TimelinePendingReviewCompletion::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF row = buttonRect();
    paintFloatingRow(painter, row);
    const double cy = row.center().y();
    double x = row.left() + 14;
    drawSymbol(painter, this, QStringLiteral("checkmark.circle"), x, cy, 14, AppColor::textPrimary());
    x += 14 + 9;
    drawText(painter, x, cy, QStringLiteral("今日时间块已确认"),
        NativeLayerFactory::font(13, QFont::DemiBold), AppColor::textPrimary());
    const QFont actionFont = NativeLayerFactory::font(12, QFont::Medium);
    const double actionWidth = QFontMetricsF(actionFont).horizontalAdvance(QStringLiteral("收好今天"));
    const double right = row.right() - 14;
    drawSymbol(painter, this, QStringLiteral("chevron.right"), right - 11, cy, 11, AppColor::textMuted());
    drawText(painter, right - 11 - 9 - actionWidth, cy, QStringLiteral("收好今天"), actionFont,
        AppColor::projectTeal());
    FocusRing::paint(painter, this, row, 7);
}

PendingReviewInbox::PendingReviewInbox(const PendingReviewInboxPresentation& presentation, bool isExpanded,
    std::function<void()> dismiss, std::function<void()> recall, std::function<void()> open, QWidget* parent)
    : QWidget(parent)
    , m_isExpanded(isExpanded)
    , m_recall(std::move(recall))
{
    setAccessibleName(presentation.observation);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x1);
    auto* top = new QHBoxLayout;
    top->setSpacing(AppSpacing::x2);
    top->addWidget(
        textLabel(presentation.observation, AppUIFontSize::caption, QFont::Medium, AppColor::textPrimary()),
        1, Qt::AlignTop);
    // The row's spacing on both sides of a gap of at least x2 (a spacer takes none of its own).
    top->addSpacing(AppSpacing::x2 + AppSpacing::x2);
    auto* close = plainButton(QString(), QStringLiteral("xmark"), QStringLiteral("收起 Ivra 的待确认提醒"),
        AppColor::textMuted(), dismiss);
    close->setFixedSize(22, 22);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(
        textLabel(presentation.prompt, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted()));
    if (presentation.canOpenReview) {
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* go = plainButton(QStringLiteral("去确认"), QStringLiteral("chevron.right"), QStringLiteral("打开最早的待确认时间块"),
            AppColor::projectTeal(), open);
        row->addWidget(go);
        column->addLayout(row);
    }
}

PendingReviewCompletionIvraInvitation::PendingReviewCompletionIvraInvitation(std::function<void()> dismiss,
    std::function<void()> recall, std::function<void()> openDailyReview, QWidget* parent)
    : QWidget(parent)
    , m_recall(std::move(recall))
{
    setAccessibleName(QStringLiteral("今天的时间块都确认好了"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x1);
    auto* top = new QHBoxLayout;
    top->setSpacing(AppSpacing::x2);
    top->addWidget(textLabel(QStringLiteral("今天的时间块都确认好了。"), AppUIFontSize::caption,
                       QFont::Medium, AppColor::textPrimary()),
        1);
    // Laid out as the pending bubble's row: its spacing on both sides of a gap of at least x2.
    top->addSpacing(AppSpacing::x2 + AppSpacing::x2);
    auto* close = plainButton(QString(), QStringLiteral("xmark"), QStringLiteral("收起 Ivra 的收好今天提醒"),
        AppColor::textMuted(), dismiss);
    close->setFixedSize(22, 22);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(textLabel(
        QStringLiteral("要收好今天吗？"), AppUIFontSize::micro, QFont::Normal, AppColor::textMuted()));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(plainButton(QStringLiteral("收好今天"), QStringLiteral("chevron.right"), QStringLiteral("打开收好今天"),
        AppColor::projectTeal(), openDailyReview));
    column->addLayout(row);
}
