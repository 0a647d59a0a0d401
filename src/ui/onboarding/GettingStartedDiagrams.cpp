#include "ui/onboarding/GettingStartedDiagrams.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/style/AppRadius.h"
#include "ui/controls/BlurredShadow.h"

#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/icons/AppIcons.h"
#include "ui/onboarding/OnboardingMotion.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

namespace {

constexpr int captionGap = 8;

QColor alpha(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

void text(QPainter& painter, const QRectF& rect, const QString& value, int size, QFont::Weight weight,
    const QColor& color, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, bool monospace = false)
{
    painter.setFont(ShellPainting::font(size, weight, monospace));
    painter.setPen(color);
    const QFontMetricsF metrics(painter.font());
    painter.drawText(rect, alignment, metrics.elidedText(value, Qt::ElideRight, rect.width()));
}

void symbol(QPainter& painter, const QString& name, const QPointF& center, int size, const QColor& color, qreal dpr)
{
    painter.drawPixmap(center - QPointF(size / 2.0, size / 2.0), AppIcons::symbol(name, color, size, dpr));
}

// The numbered badge on the top-trailing corner of `target`, 5 out and 5 up.
void badge(QPainter& painter, const QRectF& target, const QString& number)
{
    const QRectF circle(target.right() - 20 + 5, target.top() - 5, 20, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::temporalSignalMuted());
    painter.drawEllipse(circle);
    text(painter, circle, number, 11, QFont::Bold, AppColor::textPrimary(), Qt::AlignCenter, true);
}

void leadingLine(QPainter& painter, const QRectF& pane)
{
    painter.fillRect(QRectF(pane.left(), pane.top(), 1, pane.height()), AppColor::borderSoft());
}

void capsule(QPainter& painter, const QRectF& rect, const QColor& color)
{
    ShellPainting::fillRounded(painter, rect, rect.height() / 2, color);
}

} // namespace

GettingStartedDiagram::GettingStartedDiagram(Kind kind, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMinimumWidth(320);
    switch (kind) {
    case Kind::manualTimeBlock:
        setAccessibleName(QStringLiteral("在 Time Block 列的空白处从十点四十分拖动到十一点十五分，然后选择创建时间块"));
        break;
    case Kind::dayPlanSources:
        setAccessibleName(QStringLiteral("在 Day Plan 右侧从昨晚留下、周目标或习惯选择内容，再用加号或拖放加入 Day Plan"));
        break;
    case Kind::dailyReviewLocation:
        setAccessibleName(QStringLiteral("打开右侧日概览，然后点击面板底部的收好今天"));
        break;
    }
    if (kind == Kind::manualTimeBlock) {
        m_drag = new QVariantAnimation(this);
        m_drag->setStartValue(0.0);
        m_drag->setEndValue(1.0);
        m_drag->setDuration(900);
        m_drag->setEasingCurve(OnboardingMotion::easeInOut());
        connect(m_drag, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setDragProgress(v.toReal()); });
    }
}

int GettingStartedDiagram::pictureHeight() const
{
    switch (m_kind) {
    case Kind::manualTimeBlock:
        return 182;
    case Kind::dayPlanSources:
        return 164;
    case Kind::dailyReviewLocation:
        return 150;
    }
    return 150;
}

QString GettingStartedDiagram::caption() const
{
    switch (m_kind) {
    case Kind::manualTimeBlock:
        return QStringLiteral("在 Time Block 的空白处按住并上下拖动");
    case Kind::dayPlanSources:
        return QStringLiteral("1  选择右侧来源    2  用 + 或拖放加入 Day Plan");
    case Kind::dailyReviewLocation:
        return QStringLiteral("1  打开日概览    2  点击面板底部的「收好今天」");
    }
    return {};
}

int GettingStartedDiagram::heightForWidth(int width) const
{
    const QFontMetrics metrics(ShellPainting::font(11, QFont::Medium));
    const int captionHeight = metrics.boundingRect(QRect(0, 0, std::max(1, width), 1000), Qt::TextWordWrap, caption()).height();
    return pictureHeight() + captionGap + captionHeight;
}

QSize GettingStartedDiagram::sizeHint() const
{
    return { 560, heightForWidth(560) };
}

void GettingStartedDiagram::setDragProgress(qreal progress)
{
    m_dragProgress = std::clamp(progress, 0.0, 1.0);
    update();
}

void GettingStartedDiagram::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_drag)
        return;
    // Each appearance runs the pictured drag once.
    m_drag->stop();
    if (ReducedMotion::isReduced()) {
        setDragProgress(1);
        return;
    }
    setDragProgress(0);
    const int run = ++m_run;
    QPointer<GettingStartedDiagram> self(this);
    QTimer::singleShot(250, this, [self, run] {
        if (self && self->m_run == run && self->isVisible())
            self->m_drag->start();
    });
}

void GettingStartedDiagram::hideEvent(QHideEvent* event)
{
    ++m_run;
    if (m_drag)
        m_drag->stop();
    QWidget::hideEvent(event);
}

void GettingStartedDiagram::paintOutlinedShape(QPainter& painter) const
{
    ShellPainting::strokeRounded(painter, QRectF(0, 0, width(), pictureHeight()), 6, AppColor::borderSoft());
}

void GettingStartedDiagram::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF picture(0, 0, width(), pictureHeight());
    QPainterPath clip;
    clip.addRoundedRect(picture, 6, 6);
    painter.save();
    painter.setClipPath(clip);
    painter.fillRect(picture, AppColor::canvas());
    switch (m_kind) {
    case Kind::manualTimeBlock:
        paintManualTimeBlock(painter, picture);
        break;
    case Kind::dayPlanSources:
        paintDayPlanSources(painter, picture);
        break;
    case Kind::dailyReviewLocation:
        paintDailyReviewLocation(painter, picture);
        break;
    }
    painter.restore();
    // After the clip, and not clipped: its outer half at a scale of 2 lies beside the widget.
    paintOutlinedShape(painter);
    painter.setFont(ShellPainting::font(11, QFont::Medium));
    painter.setPen(AppColor::textMuted());
    painter.drawText(QRectF(0, pictureHeight() + captionGap, width(), height() - pictureHeight() - captionGap),
        Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, caption());
}

void GettingStartedDiagram::paintManualTimeBlock(QPainter& painter, const QRectF& picture)
{
    const qreal dpr = devicePixelRatioF();
    const qreal p = m_dragProgress;
    const qreal top = picture.top();
    const qreal headerHeight = 28;
    const qreal bodyTop = top + headerHeight;
    const qreal bodyHeight = picture.height() - headerHeight;
    const auto lane = [&](qreal x, qreal width, const QString& title) {
        const QRectF whole(x, top, width, picture.height());
        painter.fillRect(whole, AppColor::workbench());
        painter.fillRect(QRectF(x, top, width, headerHeight), AppColor::panel());
        text(painter, QRectF(x + 8, top, width - 16, headerHeight), title, 11, QFont::DemiBold, AppColor::textMuted());
        for (int i = 0; i < 3; ++i)
            painter.fillRect(QRectF(x, bodyTop + (bodyHeight - 1) * i / 2.0, width, 1), AppColor::borderSoft());
    };
    lane(picture.left(), 64, QStringLiteral("Time"));
    const QStringList hours { QStringLiteral("10:00"), QStringLiteral("11:00"), QStringLiteral("12:00") };
    for (int i = 0; i < 3; ++i) {
        const qreal y = bodyTop + 7 + (bodyHeight - 14) * i / 2.0;
        const Qt::Alignment align = Qt::AlignRight | (i == 0 ? Qt::AlignTop : i == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
        const QRectF box(picture.left(), i == 0 ? y : i == 1 ? y - 8 : y - 16, 64 - 8, 16);
        text(painter, box, hours[i], 11, QFont::Normal, AppColor::textFaint(), align, true);
    }
    const qreal activityX = picture.left() + 64;
    lane(activityX, 174, QStringLiteral("Activity"));
    const struct {
        qreal y, height, width;
    } bars[] = { { 10, 27, 92 }, { 49, 17, 122 }, { 70, 24, 76 }, { 116, 29, 110 } };
    for (const auto& bar : bars)
        ShellPainting::fillRounded(
            painter, QRectF(activityX + 12, bodyTop + bar.y, bar.width, bar.height), 2, AppColor::controlTrack());
    const qreal blockX = activityX + 174;
    const qreal w = picture.right() - blockX;
    lane(blockX, w, QStringLiteral("Time Block"));
    const auto sample = [&](const QString& title, const QColor& color, qreal y, qreal height) {
        const QRectF block(blockX + 12, bodyTop + y, w - 24, height);
        ShellPainting::fillRounded(painter, block, 6, AppColor::raisedSurface());
        painter.save();
        QPainterPath path;
        path.addRoundedRect(block, 6, 6);
        painter.setClipPath(path);
        painter.fillRect(QRectF(block.left(), block.top(), 3, block.height()), color);
        painter.restore();
        // The row's 8 after the bar and again before the flexible space that closes it.
        text(painter, block.adjusted(3 + 8, 0, -8, 0), title, 11, QFont::Medium, AppColor::textSecondary());
    };
    sample(QStringLiteral("整理反馈"), AppColor::projectTeal(), 8, 32);
    sample(QStringLiteral("继续开发"), AppColor::projectBlue(), 116, 30);
    const QRectF selection(blockX + 12, bodyTop + 47, w - 24, std::max(42 * p, 2.0));
    ShellPainting::fillRounded(painter, selection, 6, alpha(AppColor::temporalSignalMuted(), 0.16));
    QPen dash(alpha(AppColor::temporalSignal(), 0.72), 1);
    dash.setDashPattern({ 4, 3 });
    dash.setCapStyle(Qt::FlatCap);
    painter.setPen(dash);
    painter.setBrush(Qt::NoBrush);
    const QRectF line = OutlineStroke::strokeRect(painter, selection, 1);
    const qreal radius = OutlineStroke::strokeRadius(AppRadius::cornerRadius(6, selection), selection, line);
    painter.drawRoundedRect(line, radius, radius);
    // While the drag runs, the label and the panel fade in along its curve; at rest each
    // stands by its threshold.
    const bool running = m_drag && m_drag->state() == QAbstractAnimation::Running;
    const qreal labelOpacity = running ? p : (p > 0.34 ? 1.0 : 0.0);
    const qreal panelOpacity = running ? p : (p > 0.86 ? 1.0 : 0.0);
    if (labelOpacity > 0) {
        painter.save();
        painter.setOpacity(labelOpacity);
        // Its padded frame's top at 54: the line's own height, no vertical padding.
        const qreal line = QFontMetricsF(ShellPainting::font(11, QFont::Medium, true)).height();
        text(painter, QRectF(blockX + 18 + 8, bodyTop + 54, 120, line), QStringLiteral("10:40 - 11:15"), 11, QFont::Medium,
            AppColor::textPrimary(), Qt::AlignLeft | Qt::AlignVCenter, true);
        painter.restore();
    }
    const QPointF cursor(blockX + std::max(w - 42, 24.0), bodyTop + 40 + 42 * p);
    const QPixmap arrow = AppIcons::symbol(QStringLiteral("cursorarrow"), AppColor::textPrimary(), 13, dpr);
    BlurredShadow::paintImage(painter, arrow.toImage(), QRectF(cursor, QSizeF(arrow.size()) / arrow.devicePixelRatio()),
        BlurredShadow::Look { AppColor::shadow(), 2, QPointF(0, 1) });
    painter.drawPixmap(cursor, arrow);
    if (panelOpacity > 0) {
        painter.save();
        painter.setOpacity(panelOpacity);
        const QRectF panel(blockX + std::max(w - 190, 12.0), bodyTop + 91, 174, 28);
        QColor shade = AppColor::shadow();
        shade.setAlphaF(shade.alphaF() * 0.4);
        BlurredShadow::paintRounded(painter, panel, 6, BlurredShadow::Look { shade, 6, QPointF(0, 2) });
        ShellPainting::fillRounded(painter, panel, 6, AppColor::raisedSurface());
        painter.save();
        QPainterPath path;
        path.addRoundedRect(panel, 6, 6);
        painter.setClipPath(path);
        painter.fillRect(QRectF(panel.left(), panel.top(), 112, 28), AppColor::action());
        painter.restore();
        text(painter, QRectF(panel.left(), panel.top(), 112, 28), QStringLiteral("创建时间块"), 11, QFont::DemiBold,
            AppColor::onAction(), Qt::AlignCenter);
        text(painter, QRectF(panel.left() + 112, panel.top(), 62, 28), QStringLiteral("取消"), 11, QFont::DemiBold,
            AppColor::textMuted(), Qt::AlignCenter);
        ShellPainting::strokeRounded(painter, panel, 6, AppColor::controlBorder());
        painter.restore();
    }
}

void GettingStartedDiagram::paintDayPlanSources(QPainter& painter, const QRectF& picture)
{
    const qreal dpr = devicePixelRatioF();
    const QRectF menu(picture.left(), picture.top(), 180, picture.height());
    painter.fillRect(menu, AppColor::workbench());
    qreal y = menu.top() + 12;
    text(painter, QRectF(menu.left() + 12 + 7, y, 180 - 24 - 14, 14), QStringLiteral("右侧来源"), 11, QFont::DemiBold,
        AppColor::textMuted());
    y += 14 + 4 + 4;
    const struct {
        const char* title;
        const char* icon;
        bool selected;
    } rows[] = { { "昨晚留下", "clock.arrow.circlepath", true }, { "周目标", "flag", false }, { "习惯", "repeat", false } };
    QRectF selectedRow;
    for (const auto& row : rows) {
        const QRectF rect(menu.left() + 12, y, 180 - 24, 32);
        if (row.selected) {
            ShellPainting::fillRounded(painter, rect, 6, AppColor::selectionStrong());
            selectedRow = rect;
        }
        const QColor color = row.selected ? AppColor::textPrimary() : AppColor::textMuted();
        symbol(painter, QString::fromLatin1(row.icon), QPointF(rect.left() + 7 + 8, rect.center().y()), 11, color, dpr);
        text(painter, QRectF(rect.left() + 7 + 16 + 7, rect.top(), rect.width() - 37, rect.height()),
            QString::fromUtf8(row.title), 11, QFont::Medium, color);
        y += 32 + 4;
    }
    badge(painter, selectedRow, QStringLiteral("1"));
    const QRectF panel(menu.right(), picture.top(), picture.right() - menu.right(), picture.height());
    painter.fillRect(panel, AppColor::workbench());
    leadingLine(painter, panel);
    const QRectF inner = panel.adjusted(12, 12, -12, -12);
    text(painter, QRectF(inner.left(), inner.top(), inner.width() / 2, 14), QStringLiteral("昨晚留下"), 11, QFont::DemiBold,
        AppColor::textPrimary());
    text(painter, QRectF(inner.left() + inner.width() / 2, inner.top(), inner.width() / 2, 14),
        QStringLiteral("可加入 Day Plan"), 11, QFont::Normal, AppColor::textMuted(), Qt::AlignRight | Qt::AlignVCenter);
    const QRectF card(inner.left(), inner.top() + 14 + 8, inner.width(), 12 + 14 + 8 + 26 + 12);
    ShellPainting::fillRounded(painter, card, 6, AppColor::panel());
    ShellPainting::strokeRounded(painter, card, 6, AppColor::borderSoft());
    text(painter, QRectF(card.left() + 12, card.top() + 12, card.width() - 24, 14), QStringLiteral("继续整理产品引导"), 11,
        QFont::Medium, AppColor::textSecondary());
    const qreal rowY = card.top() + 12 + 14 + 8;
    capsule(painter, QRectF(card.left() + 12, rowY + 10, 58, 6), AppColor::controlTrack());
    const QRectF plus(card.right() - 12 - 26, rowY, 26, 26);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::temporalSignalMuted());
    painter.drawEllipse(plus);
    symbol(painter, QStringLiteral("plus"), plus.center(), 11, AppColor::textPrimary(), dpr);
    badge(painter, card, QStringLiteral("2"));
    const qreal hintY = card.bottom() + 8;
    symbol(painter, QStringLiteral("arrow.left"), QPointF(inner.left() + 5.5, hintY + 7), 11, AppColor::temporalSignal(), dpr);
    text(painter, QRectF(inner.left() + 11 + 5, hintY, inner.width() - 16, 14), QStringLiteral("加入 Day Plan"), 11,
        QFont::Medium, AppColor::temporalSignal());
}

void GettingStartedDiagram::paintDailyReviewLocation(QPainter& painter, const QRectF& picture)
{
    const qreal dpr = devicePixelRatioF();
    const qreal overviewWidth = 205;
    const qreal railWidth = 48;
    const QRectF work(picture.left(), picture.top(), picture.width() - overviewWidth - railWidth, picture.height());
    painter.fillRect(work, AppColor::panel());
    // The content is 11 higher than the picture allows: the insets give it up, the bars stay whole.
    const QRectF inner = work.adjusted(16, 10, -16, -10);
    capsule(painter, QRectF(inner.left(), inner.top(), 62, 7), AppColor::controlTrack());
    capsule(painter, QRectF(inner.left() + 62 + 8, inner.top(), 44, 7), AppColor::controlTrack());
    const std::vector<std::vector<int>> columns { { 26, 42, 20 }, { 44, 22, 34 }, { 18, 36, 48 } };
    const qreal columnWidth = (inner.width() - 16) / 3;
    // The columns' row stands 12 under the placeholder row, its tallest column (110) ending 11
    // above the pane's edge.
    const qreal base = inner.top() + 7 + 12 + 110;
    for (int c = 0; c < 3; ++c) {
        qreal total = -4;
        for (int h : columns[c])
            total += h + 4;
        qreal y = base - total;
        for (int h : columns[c]) {
            ShellPainting::fillRounded(
                painter, QRectF(inner.left() + c * (columnWidth + 8), y, columnWidth, h), 2, AppColor::controlTrack());
            y += h + 4;
        }
    }
    const QRectF rail(work.right(), picture.top(), railWidth, picture.height());
    painter.fillRect(rail, AppColor::workbench());
    leadingLine(painter, rail);
    const QRectF sun(rail.center().x() - 17, rail.top() + 12, 34, 34);
    ShellPainting::fillRounded(painter, sun, 6, AppColor::selectionStrong());
    symbol(painter, QStringLiteral("sun.max"), sun.center(), 13, AppColor::temporalSignal(), dpr);
    symbol(painter, QStringLiteral("checklist"), QPointF(rail.center().x(), sun.bottom() + 8 + 14), 13, AppColor::textFaint(), dpr);
    symbol(painter, QStringLiteral("target"), QPointF(rail.center().x(), sun.bottom() + 8 + 28 + 8 + 14), 13,
        AppColor::textFaint(), dpr);
    badge(painter, sun, QStringLiteral("1"));
    const QRectF overview(rail.right(), picture.top(), overviewWidth, picture.height());
    painter.fillRect(overview, AppColor::workbench());
    leadingLine(painter, overview);
    const QRectF panel = overview.adjusted(12, 12, -12, -12);
    text(painter, QRectF(panel.left(), panel.top(), panel.width(), 14), QStringLiteral("日概览"), 11, QFont::DemiBold,
        AppColor::textPrimary());
    capsule(painter, QRectF(panel.left(), panel.top() + 14 + 8, 74, 7), AppColor::controlTrack());
    capsule(painter, QRectF(panel.left(), panel.top() + 14 + 8 + 7 + 8, 108, 7), AppColor::controlTrack());
    const QRectF button(panel.left(), panel.bottom() - 32, panel.width(), 32);
    ShellPainting::fillRounded(painter, button, 6, AppColor::temporalSignalMuted());
    painter.setFont(ShellPainting::font(11, QFont::DemiBold));
    const qreal labelWidth = QFontMetricsF(painter.font()).horizontalAdvance(QStringLiteral("收好今天"));
    const qreal rowWidth = 11 + 8 + labelWidth;
    const qreal left = button.center().x() - rowWidth / 2;
    symbol(painter, QStringLiteral("tray.and.arrow.down"), QPointF(left + 5.5, button.center().y()), 11,
        AppColor::textPrimary(), dpr);
    text(painter, QRectF(left + 19, button.top(), labelWidth + 2, 32), QStringLiteral("收好今天"), 11, QFont::DemiBold,
        AppColor::textPrimary());
    badge(painter, button, QStringLiteral("2"));
}
