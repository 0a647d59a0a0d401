#include "ui/inspector/TimeBlockEvidenceRows.h"

#include "core/text/ShownText.h"

#include "core/DefaultTodayData.h"
#include "ui/inspector/InspectorButtonStyle.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/inspector/TimeBlockInspectorPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace InspectorWidgets;

namespace {

// The row's symbol at the caption size, centred in its box; without a height the box is the
// caption's line.
SymbolMark* iconMark(const QString& systemImage, int width, int height = 0)
{
    auto* icon = new SymbolMark(systemImage, AppUIFontSize::caption, AppColor::textFaint());
    icon->setFixedSize(width, height > 0 ? height : QFontMetrics(font(AppUIFontSize::caption, QFont::Medium)).height());
    return icon;
}

} // namespace

EvidenceRowFrame::EvidenceRowFrame(bool lineAtBottom, QWidget* parent)
    : QWidget(parent)
    , m_lineAtBottom(lineAtBottom)
{
}

// The share line: bar and percentage in a 28-pixel box.
QWidget* UsageEvidenceRow::shareLine(double duration, double totalDuration)
{
    auto* line = new QWidget;
    auto* layout = hbox(line, AppSpacing::x2);
    const double share = EvidenceRowPresentation::share(duration, totalDuration);
    m_bar = new ShareBar(share);
    layout->addWidget(m_bar, 1, Qt::AlignVCenter);
    m_percent = label(EvidenceRowPresentation::percentText(share), AppUIFontSize::micro, QFont::Normal,
        AppColor::textFaint(), true);
    m_percent->setObjectName(QStringLiteral("percent"));
    m_percent->setFixedWidth(28);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(m_percent);
    return line;
}

QLabel* UsageEvidenceRow::durationLabel(double seconds)
{
    m_duration = label(
        EvidenceRowPresentation::durationText(seconds), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), true);
    m_duration->setObjectName(QStringLiteral("duration"));
    return m_duration;
}

void UsageEvidenceRow::setUsage(double duration, double totalDuration)
{
    const double share = EvidenceRowPresentation::share(duration, totalDuration);
    const QString durationText = EvidenceRowPresentation::durationText(duration);
    const QString percentText = EvidenceRowPresentation::percentText(share);
    if (m_duration && m_duration->text() != durationText)
        m_duration->setText(durationText);
    if (m_percent && m_percent->text() != percentText)
        m_percent->setText(percentText);
    if (m_bar)
        m_bar->setShare(share);
}

void EvidenceRowFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int y = m_lineAtBottom ? height() - 1 : 0;
    painter.fillRect(QRect(0, y, width(), 1), AppColor::borderSoft());
}

AppEvidenceRow::AppEvidenceRow(const AppUsage& app, double totalDuration, QWidget* parent)
    : UsageEvidenceRow(false, parent)
{
    auto* layout = hbox(this, AppSpacing::x2, { 0, AppSpacing::x2, 0, AppSpacing::x2 });
    layout->addWidget(iconMark(QStringLiteral("app"), 16), 0, Qt::AlignTop);
    auto* column = new QWidget;
    auto* lines = vbox(column, AppSpacing::x1);
    auto* first = new QWidget;
    auto* firstLayout = hbox(first, AppSpacing::x2);
    auto* name = new ClampedTextLabel(ShownText::bounded(app.name), InspectorWidgets::font(AppUIFontSize::meta, QFont::Medium), AppColor::textSecondary(), 1);
    name->setObjectName(QStringLiteral("name"));
    firstLayout->addWidget(name, 1);
    // The line's spacing on both sides of a gap of at least 8 (a spacer takes none of its own).
    firstLayout->addSpacing(8 + AppSpacing::x2);
    firstLayout->addWidget(durationLabel(app.duration));
    lines->addWidget(first);
    lines->addWidget(shareLine(app.duration, totalDuration));
    layout->addWidget(column, 1);
}

TitleEvidenceRow::TitleEvidenceRow(const TitleUsage& item, double totalDuration, QWidget* parent)
    : UsageEvidenceRow(true, parent)
{
    auto* lines = vbox(this, AppSpacing::x2, { 0, AppSpacing::x2, 0, AppSpacing::x2 });
    auto* first = new QWidget;
    auto* firstLayout = hbox(first, AppSpacing::x2);
    const QFont titleFont = InspectorWidgets::font(AppUIFontSize::meta, QFont::Medium);
    auto* title = new ClampedTextLabel(ShownText::bounded(item.title), titleFont, AppColor::textSecondary(), 2);
    title->setObjectName(QStringLiteral("title"));
    QLabel* duration = durationLabel(item.duration);
    // The title and the duration stand on the first line's baseline.
    const int lift = QFontMetrics(titleFont).ascent() - QFontMetrics(duration->font()).ascent();
    auto* titleBox = new QWidget;
    vbox(titleBox, 0, { 0, std::max(0, -lift), 0, 0 })->addWidget(title);
    duration->setContentsMargins(0, std::max(0, lift), 0, 0);
    firstLayout->addWidget(titleBox, 1, Qt::AlignTop);
    // The line's spacing on both sides of a gap of at least 8 (a spacer takes none of its own).
    firstLayout->addSpacing(8 + AppSpacing::x2);
    firstLayout->addWidget(duration, 0, Qt::AlignTop);
    lines->addWidget(first);
    lines->addWidget(shareLine(item.duration, totalDuration));
}

QString EventLogSummaryRow::iconName(EventLogItem::Kind kind)
{
    switch (kind) {
    case EventLogItem::Kind::app:
        return QStringLiteral("app");
    case EventLogItem::Kind::url:
        return QStringLiteral("globe");
    case EventLogItem::Kind::idle:
        return QStringLiteral("moon");
    case EventLogItem::Kind::sleep:
        return QStringLiteral("powersleep");
    case EventLogItem::Kind::lockScreen:
        return QStringLiteral("lock");
    }
    return QStringLiteral("app");
}

EventLogSummaryRow::EventLogSummaryRow(const EventLogItem& event, const Calendar& calendar, QWidget* parent)
    : EvidenceRowFrame(false, parent)
{
    auto* layout = hbox(this, AppSpacing::x2, { 0, AppSpacing::x2, 0, AppSpacing::x2 });
    layout->addWidget(iconMark(iconName(event.kind), 16, 18), 0, Qt::AlignTop);
    auto* column = new QWidget;
    auto* lines = vbox(column, 2);
    auto* title = new ClampedTextLabel(ShownText::bounded(event.title), InspectorWidgets::font(AppUIFontSize::meta, QFont::Medium), AppColor::textSecondary(), 1);
    title->setObjectName(QStringLiteral("title"));
    lines->addWidget(title);
    if (event.detail) {
        auto* detail = new ClampedTextLabel(ShownText::boundedMiddle(*event.detail), InspectorWidgets::font(AppUIFontSize::micro), AppColor::textFaint(), 1,
            ClampedTextLabel::Elide::middle);
        detail->setObjectName(QStringLiteral("detail"));
        lines->addWidget(detail);
    }
    layout->addWidget(column, 1);
    // The row's spacing on both sides of a gap of at least 8.
    layout->addSpacing(8 + AppSpacing::x2);
    auto* time = label(DefaultTodayData::timeString(event.startAt, calendar), AppUIFontSize::micro, QFont::Normal,
        AppColor::textFaint(), true);
    time->setObjectName(QStringLiteral("time"));
    layout->addWidget(time, 0, Qt::AlignTop);
}

EvidenceRow::EvidenceRow(const Evidence& evidence, QWidget* parent)
    : EvidenceRowFrame(false, parent)
{
    auto* layout = hbox(this, AppSpacing::x3, { 0, AppSpacing::x2, 0, AppSpacing::x2 });
    auto* title = new ClampedTextLabel(ShownText::bounded(evidence.title), InspectorWidgets::font(AppUIFontSize::body), AppColor::textSecondary(), 1);
    title->setObjectName(QStringLiteral("title"));
    layout->addWidget(title, 1, Qt::AlignVCenter);
    // The row's spacing on both sides of the flexible space between title and detail.
    layout->addSpacing(AppSpacing::x3);
    auto* detail = new ClampedTextLabel(ShownText::boundedMiddle(evidence.detail.value_or(QString())), InspectorWidgets::font(AppUIFontSize::caption, QFont::Normal, true),
        AppColor::textFaint(), 1, ClampedTextLabel::Elide::middle);
    detail->setObjectName(QStringLiteral("detail"));
    layout->addWidget(detail, 0, Qt::AlignVCenter);
}

VisualEvidenceTextRow::VisualEvidenceTextRow(const TimeBlockVisualEvidencePresentation::Item& item, QWidget* parent)
    : EvidenceRowFrame(false, parent)
{
    auto* layout = hbox(this, AppSpacing::x3, { 0, AppSpacing::x2, 0, AppSpacing::x2 });
    layout->addWidget(
        iconMark(item.kind == EvidenceKind::visualTopic ? QStringLiteral("text.viewfinder") : QStringLiteral("viewfinder"),
            18, 18),
        0, Qt::AlignTop);
    auto* column = new QWidget;
    auto* lines = vbox(column, AppSpacing::x1);
    const QString shownTitle = ShownText::bounded(item.title);
    auto* title = label(shownTitle, AppUIFontSize::body, QFont::Medium, AppColor::textSecondary());
    title->setObjectName(QStringLiteral("title"));
    title->setWordWrap(true);
    lines->addWidget(title);
    auto* summary = label(TimeBlockVisualEvidencePresentation::summary(item), AppUIFontSize::micro, QFont::Normal,
        AppColor::textFaint());
    summary->setObjectName(QStringLiteral("summary"));
    summary->setWordWrap(true);
    lines->addWidget(summary);
    layout->addWidget(column, 1);
    // The flexible space that ends the row keeps the row's spacing before it.
    layout->addSpacing(AppSpacing::x3);
    setAccessibleName(shownTitle + QLatin1Char(' ') + TimeBlockVisualEvidencePresentation::summary(item));
}
