#include "ui/today/ActivityEventDetailModal.h"

#include "ui/controls/OverlayScrollBar.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/EdgeLine.h"
#include "ui/controls/FocusRing.h"

#include "core/text/ShownText.h"
#include "core/DefaultTodayData.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/today/ApplicationIconLookup.h"
#include "ui/today/NativeLayerFactory.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* label(
    const QString& text, int pixelSize, QFont::Weight weight, const QColor& color, bool monospaced = false)
{
    auto* result = new QLabel(text);
    result->setTextFormat(Qt::PlainText);
    result->setFont(NativeLayerFactory::font(pixelSize, weight, monospaced));
    QPalette colours = result->palette();
    colours.setColor(QPalette::WindowText, color);
    result->setPalette(colours);
    return result;
}

QFrame* rule(Qt::Orientation orientation)
{
    auto* line = new QFrame;
    line->setFixedSize(orientation == Qt::Horizontal ? QSize(QWIDGETSIZE_MAX, 1) : QSize(1, 40));
    if (orientation == Qt::Horizontal)
        line->setMinimumWidth(1);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, AppColor::borderSoft());
    line->setPalette(colours);
    return line;
}

// The share bar: a track across the whole width and the share from the leading edge.
class ShareBar : public QWidget {
public:
    explicit ShareBar(std::optional<double> share)
        : m_share(share)
    {
        setFixedHeight(4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::meterTrack());
        painter.drawRoundedRect(rect(), 2, 2);
        if (m_share && *m_share > 0) {
            painter.setBrush(AppColor::meterFill());
            painter.drawRoundedRect(QRectF(0, 0, width() * std::clamp(*m_share, 0.0, 1.0), height()), 2, 2);
        }
    }

private:
    std::optional<double> m_share;
};

class AppRow : public OutlinedBox {
public:
    explicit AppRow(const ActivityEventDetailProjection::App& app)
        : OutlinedBox(AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft())
    {
        setMinimumHeight(68);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(20, 0, 20, 0);
        layout->setSpacing(16);
        auto* share = label(ActivityEventDetailProjection::shareText(app.share), AppUIFontSize::body,
            QFont::DemiBold, AppColor::textSecondary(), true);
        share->setFixedWidth(54);
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(share);
        layout->addWidget(new AppIconView(app.activity, 30));
        auto* column = new QVBoxLayout;
        column->setSpacing(8);
        auto* name = new ClampedTextLabel(ShownText::bounded(app.activity.name),
            NativeLayerFactory::font(AppUIFontSize::title, QFont::Medium), AppColor::textPrimary(), 1);
        name->setMinimumWidth(1);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        column->addWidget(name);
        column->addWidget(new ShareBar(app.share));
        layout->addLayout(column, 1);
        layout->setAlignment(column, Qt::AlignVCenter);
        auto* duration = label(ActivityEventDetailProjection::durationLabel(app), AppUIFontSize::meta,
            QFont::Medium, AppColor::textMuted(), true);
        duration->setFixedWidth(72);
        duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(duration);
    }
};

class CloseButton : public QAbstractButton {
public:
    CloseButton()
    {
        setFixedSize(AppSpacing::x8, AppSpacing::x8);
        setToolTip(QStringLiteral("关闭"));
        setAccessibleName(QStringLiteral("关闭活动详情"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // A plain button: no fill under the pointer or the press.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        constexpr int side = AppUIFontSize::body;
        painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2),
            AppIcons::symbol(QStringLiteral("xmark"), AppColor::textMuted(), side, devicePixelRatioF()));
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }
};

} // namespace

AppIconView::AppIconView(const ActivityEventApp& app, int size, QWidget* parent)
    : QWidget(parent)
    , m_letter(ActivityEventDetailProjection::fallbackLetter(app.name))
{
    setFixedSize(size, size);
    setToolTip(ShownText::bounded(app.name));
    if (app.bundleId && !app.bundleId->isEmpty())
        m_icon = ApplicationIconLookup::icon(*app.bundleId);
}

void AppIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColor::raisedSurface());
    painter.drawRoundedRect(bounds, 4, 4);
    if (!m_icon.isNull()) {
        m_icon.paint(&painter, rect());
    } else {
        painter.setBrush(AppColor::ringTrack());
        painter.drawRoundedRect(bounds, 4, 4);
        painter.setFont(
            NativeLayerFactory::font(std::max(static_cast<int>(width() * 0.48), 8), QFont::DemiBold));
        painter.setPen(AppColor::textSecondary());
        painter.drawText(rect(), Qt::AlignCenter, m_letter);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(AppColor::shadow(), 0.5));
    painter.drawRoundedRect(bounds, 4, 4);
}

ActivityEventDetailModal::ActivityEventDetailModal(
    const ActivityEvent& event, const Calendar& calendar, QWidget* parent)
    : QDialog(parent)
    , m_event(event)
    , m_projection(event)
{
    setWindowTitle(QStringLiteral("活动详情"));
    setFixedSize(760, 620);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, AppColor::panel());
    setPalette(colours);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget;
    header->setFixedHeight(72);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(AppSpacing::x6, 0, AppSpacing::x6, 0);
    headerLayout->setSpacing(AppSpacing::x4);
    auto* titleColumn = new QWidget;
    titleColumn->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* titles = new QVBoxLayout(titleColumn);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(4);
    titles->addWidget(
        label(QStringLiteral("活动详情"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary()));
    titles->addWidget(label(DefaultTodayData::timeString(event.startAt, calendar) + QStringLiteral(" – ")
            + DefaultTodayData::timeString(event.endAt, calendar),
        AppUIFontSize::meta, QFont::Medium, AppColor::textMuted(), true));
    headerLayout->addWidget(titleColumn, 0, Qt::AlignVCenter);
    headerLayout->addStretch(1);
    auto* close = new CloseButton;
    connect(close, &QAbstractButton::clicked, this, &QDialog::reject);
    headerLayout->addWidget(close);
    root->addWidget(header);
    root->addWidget(rule(Qt::Horizontal));

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(AppSpacing::x8, 0, AppSpacing::x8, 0);
    bodyLayout->setSpacing(0);

    // The line lies along the summary's bottom edge, inside its inset.
    auto* summary = new EdgeLine(false);
    auto* summaryLayout = new QHBoxLayout(summary);
    summaryLayout->setContentsMargins(0, AppSpacing::x5, 0, AppSpacing::x5);
    summaryLayout->setSpacing(0);
    const std::pair<QString, QString> items[] = {
        { QStringLiteral("时间段"), event.durationText },
        { QStringLiteral("活跃时间"),
            ActivityEventDetailProjection::durationText(m_projection.activeDuration) },
        { QStringLiteral("未记录活动"),
            ActivityEventDetailProjection::durationText(m_projection.unrecordedDuration) },
    };
    for (size_t i = 0; i < std::size(items); ++i) {
        if (i > 0) {
            summaryLayout->addSpacing(20);
            summaryLayout->addWidget(rule(Qt::Vertical));
            summaryLayout->addSpacing(20);
        }
        auto* column = new QVBoxLayout;
        column->setSpacing(6);
        column->addWidget(label(items[i].first, AppUIFontSize::meta, QFont::Medium, AppColor::textMuted()));
        column->addWidget(
            label(items[i].second, AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), true));
        summaryLayout->addLayout(column, 1);
    }
    bodyLayout->addWidget(summary);
    bodyLayout->addSpacing(24);
    bodyLayout->addWidget(label(QStringLiteral("App 与网站 · %1").arg(m_projection.apps.size()),
        AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary()));
    bodyLayout->addSpacing(AppSpacing::x3);

    auto* list = new QWidget;
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 24);
    listLayout->setSpacing(AppSpacing::x2);
    for (const auto& app : m_projection.apps)
        listLayout->addWidget(new AppRow(app));
    listLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    // Automatic indicators: an overlay scroller that takes no room and shows while scrolled.
    new OverlayScrollBar(scroll);
    bodyLayout->addWidget(scroll, 1);
    root->addWidget(body, 1);
}
