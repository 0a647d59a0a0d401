#include "ui/dailyclose/DailyHandoffSourceLocatorView.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"

#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "ui/controls/EdgeLine.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int blockLaneX = static_cast<int>(DailyHandoffSourceLocatorLayout::timeLaneWidth) + AppSpacing::x2; // 48
constexpr int blockWidth
    = DailyHandoffSourceLocatorView::timelineWidth - static_cast<int>(DailyHandoffSourceLocatorLayout::timeLaneWidth) - AppSpacing::x3; // 138
constexpr int gridWidth = DailyHandoffSourceLocatorView::timelineWidth - blockLaneX; // 142

QLabel* wrapping(QLabel* label)
{
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

// The timeline canvas: the hour grid, then the day's blocks (sources highlighted), with a
// position tick for a block too short to read.
class DailyHandoffSourceLocatorView::Canvas : public QWidget {
public:
    explicit Canvas(QWidget* parent)
        : QWidget(parent)
        , m_calendar(QStringLiteral("UTC"))
    {
        setObjectName(QStringLiteral("dailyHandoffSourceTimeline"));
    }

    void display(DailyHandoffSourceLocatorProjection projection, const Calendar& calendar)
    {
        m_projection = std::move(projection);
        m_calendar = calendar;
        m_layout = DailyHandoffSourceLocatorLayout::standard(m_projection);
        setFixedSize(timelineWidth, static_cast<int>(std::ceil(m_layout.contentHeight())));
        update();
    }

    // The centre of a block row, for scrolling; none for a block not shown.
    std::optional<double> centreOf(const QUuid& id) const
    {
        for (const auto& block : m_projection.blocks) {
            if (block.id == id)
                return m_layout.y(block.startAt) + m_layout.height(block.startAt, block.endAt) / 2;
        }
        return std::nullopt;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont micro = DrawerPainting::font(AppUIFontSize::micro, QFont::Normal);
        const QFont caption = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
        for (const auto& line : m_layout.gridLines(m_calendar)) {
            const double y = m_layout.y(line.date);
            painter.setFont(micro);
            painter.setPen(AppColor::textFaint());
            painter.drawText(QRectF(0, y - 6, DailyHandoffSourceLocatorLayout::timeLaneWidth, 12),
                Qt::AlignRight | Qt::AlignVCenter, line.label);
            painter.fillRect(QRectF(blockLaneX, y, gridWidth, 1), AppColor::borderSoft());
        }
        for (const auto& block : m_projection.blocks) {
            const double y = m_layout.y(block.startAt);
            const double h = m_layout.height(block.startAt, block.endAt);
            painter.setOpacity(block.isSource ? 1.0 : 0.45);
            const QRectF row(blockLaneX, y, blockWidth, h);
            if (h > 0) {
                painter.save();
                QPainterPath shape;
                shape.addRoundedRect(row, AppRadius::small, AppRadius::small);
                painter.setClipPath(shape);
                painter.fillRect(row, block.isSource ? AppColor::selectionStrong() : AppColor::tint2());
                painter.fillRect(QRectF(row.left(), row.top(), 2, h), AppColor::projectColor(block.colorToken));
                const QRectF text = row.adjusted(AppSpacing::x2, AppSpacing::x1, -AppSpacing::x2, -AppSpacing::x1);
                painter.setFont(caption);
                painter.setPen(block.isSource ? AppColor::textPrimary() : AppColor::textSecondary());
                const QFontMetricsF titleMetrics(caption);
                painter.drawText(QRectF(text.left(), text.top(), text.width(), titleMetrics.height()),
                    Qt::AlignLeft | Qt::AlignTop, titleMetrics.elidedText(block.title, Qt::ElideRight, text.width()));
                painter.setFont(micro);
                painter.setPen(AppColor::textMuted());
                const QFontMetricsF rangeMetrics(micro);
                painter.drawText(QRectF(text.left(), text.top() + titleMetrics.height() + 2, text.width(), rangeMetrics.height()),
                    Qt::AlignLeft | Qt::AlignTop, rangeMetrics.elidedText(block.timeRangeText, Qt::ElideRight, text.width()));
                painter.restore();
                // The 1-point outline is clipped to the row: its inner half shows.
                if (block.isSource)
                    DrawerPainting::roundedRect(painter, row, AppRadius::small, Qt::transparent, AppColor::action(), 0.5);
            }
            if (m_layout.needsPositionTick(block.startAt, block.endAt)) {
                painter.fillRect(QRectF(blockLaneX, y, AppSpacing::x6, 1),
                    block.isSource ? AppColor::action() : AppColor::projectColor(block.colorToken));
            }
            painter.setOpacity(1.0);
        }
    }

private:
    DailyHandoffSourceLocatorProjection m_projection;
    DailyHandoffSourceLocatorLayout m_layout;
    Calendar m_calendar;
};

DailyHandoffSourceLocatorView::DailyHandoffSourceLocatorView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("dailyHandoffSourceLocator"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new EdgeLine(false, this);
    header->setFixedHeight(58);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, 0);
    headerRow->setSpacing(AppSpacing::x3);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(AppSpacing::x1);
    titles->addStretch();
    titles->addWidget(DrawerPainting::label(
        QStringLiteral("在原时间流中定位"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), header));
    m_dateLine = DrawerPainting::label(QString(), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), header);
    m_dateLine->setObjectName(QStringLiteral("dailyHandoffSourceDateLine"));
    titles->addWidget(m_dateLine);
    titles->addStretch();
    headerRow->addLayout(titles, 1);
    // The row's spacing stands on both sides of the flexible space before the close button.
    headerRow->addSpacing(AppSpacing::x3);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("dailyHandoffSourceClose"));
    close->setIcon(AppIcons::symbolIcon(QStringLiteral("xmark"), AppColor::textMuted(), 13));
    close->setIconSize(QSize(13, 13));
    close->setFixedSize(24, 24);
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("关闭定位"));
    close->setAccessibleName(QStringLiteral("关闭定位"));
    close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    FocusRingOverlay::attach(close, 4);
    connect(close, &QToolButton::clicked, this, [this] { m_store.dailyClose().closeDailyHandoffSourceLocator(); });
    headerRow->addWidget(close, 0, Qt::AlignVCenter);
    column->addWidget(header);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    auto* timelineColumn = new QWidget(this);
    timelineColumn->setFixedWidth(timelineWidth);
    auto* timelineStack = new QVBoxLayout(timelineColumn);
    timelineStack->setContentsMargins(0, 0, 0, 0);
    timelineStack->setSpacing(0);
    auto* head = new EdgeLine(false, timelineColumn);
    head->setFixedHeight(30);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    auto* timeHead = DrawerPainting::label(QStringLiteral("时间"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), head);
    timeHead->setFixedWidth(static_cast<int>(Scale::timeLaneWidth));
    timeHead->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    headRow->addWidget(timeHead);
    headRow->addSpacing(AppSpacing::x2 * 2);
    headRow->addWidget(DrawerPainting::label(QStringLiteral("时间块"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), head), 1);
    timelineStack->addWidget(head);
    m_timeline = DrawerPainting::scrollArea(timelineColumn, false);
    m_timeline->setWidgetResizable(false);
    m_timeline->setObjectName(QStringLiteral("dailyHandoffSourceTimelineScroll"));
    m_canvas = new Canvas(m_timeline);
    m_timeline->setWidget(m_canvas);
    m_canvas->setAutoFillBackground(false); // the panel shows through, whatever the palette
    // Laid over the canvas, so the block lane keeps its width.
    new OverlayScrollBar(m_timeline);
    timelineStack->addWidget(m_timeline, 1);
    body->addWidget(timelineColumn);
    auto* separator = new QWidget(this);
    separator->setFixedWidth(1);
    separator->setAutoFillBackground(true);
    QPalette separatorPalette = separator->palette();
    separatorPalette.setColor(QPalette::Window, AppColor::borderSoft());
    separator->setPalette(separatorPalette);
    body->addWidget(separator);
    m_detail = DrawerPainting::scrollArea(this, true);
    m_detail->setObjectName(QStringLiteral("dailyHandoffSourceDetail"));
    // Laid over the column too, so its texts keep their insets when it scrolls.
    new OverlayScrollBar(m_detail);
    body->addWidget(m_detail, 1);
    column->addLayout(body, 1);

    auto* footer = new EdgeLine(true, this);
    footer->setFixedHeight(48);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, 0);
    footerRow->setSpacing(AppSpacing::x3);
    footerRow->addWidget(DrawerPainting::label(
        QStringLiteral("点击线索时临时出现；关闭后继续填写。"), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), footer));
    // The row's spacing stands on both sides of the flexible space (a spacer takes none of its own).
    footerRow->addSpacing(AppSpacing::x3);
    footerRow->addStretch(1);
    m_openFull = new DailyHandoffGhostButton(QStringLiteral("打开完整时间流"), QString(), footer);
    m_openFull->setObjectName(QStringLiteral("dailyHandoffSourceOpenFull"));
    connect(m_openFull, &QAbstractButton::clicked, this, [this] { m_store.dailyClose().openDailyHandoffFullZedeRivi(); });
    footerRow->addWidget(m_openFull, 0, Qt::AlignVCenter);
    column->addWidget(footer);

    // Escape ends the trip wherever the keyboard is on the page the locator lies over (a popup
    // open there closes first).
    m_escape = new QShortcut(QKeySequence::Cancel, parent ? parent : this);
    m_escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(m_escape, &QShortcut::activated, this, [this] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            return;
        }
        m_store.dailyClose().closeDailyHandoffSourceLocator();
    });

    connect(&store.dailyClose(), &DailyCloseStore::dailyHandoffSourceChanged, this, &DailyHandoffSourceLocatorView::followSource);
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, &DailyHandoffSourceLocatorView::refresh);
    const auto& source = store.dailyClose().dailyHandoffSource();
    if (source)
        m_shownSourceIDs = source->sourceBlockIDs;
    refresh();
}

DailyHandoffSourceLocatorProjection DailyHandoffSourceLocatorView::projection() const
{
    const auto& source = m_store.dailyClose().dailyHandoffSource();
    return m_store.dailyClose().dailyHandoffSourceProjection(source ? source->sourceBlockIDs : std::vector<QUuid> {}, m_store.calendar());
}

void DailyHandoffSourceLocatorView::refresh()
{
    const auto current = projection();
    m_dateLine->setText(m_store.timeline().todayFlow().summary.dateTitle + QStringLiteral(" · 判断保持在背后，不离开收好今天"));
    m_canvas->display(current, m_store.calendar());
    m_openFull->setEnabled(!current.orderedSources.empty());
    rebuildDetail(current);
}

DailyHandoffSourceLocatorView::~DailyHandoffSourceLocatorView()
{
    if (m_escape && m_escape->parent() != this)
        delete m_escape;
}

void DailyHandoffSourceLocatorView::followSource()
{
    refresh();
    const auto& source = m_store.dailyClose().dailyHandoffSource();
    // A locator leaving with its trip gives the key up at once, before a new one may take it.
    if (m_escape)
        m_escape->setEnabled(source && source->phase == DailyHandoffSourceState::Phase::overlay);
    std::optional<std::vector<QUuid>> ids;
    if (source)
        ids = source->sourceBlockIDs;
    if (ids == m_shownSourceIDs)
        return;
    m_shownSourceIDs = std::move(ids);
    scrollToFirstSource(projection());
}

void DailyHandoffSourceLocatorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_scrolledOnce)
        return;
    m_scrolledOnce = true;
    scrollToFirstSource(projection());
}

void DailyHandoffSourceLocatorView::scrollToFirstSource(const DailyHandoffSourceLocatorProjection& current)
{
    if (current.orderedSources.empty())
        return;
    const auto centre = m_canvas->centreOf(current.orderedSources.front().id);
    if (!centre)
        return;
    QScrollBar* bar = m_timeline->verticalScrollBar();
    bar->setValue(static_cast<int>(std::lround(*centre - m_timeline->viewport()->height() / 2.0)));
}

void DailyHandoffSourceLocatorView::rebuildDetail(const DailyHandoffSourceLocatorProjection& current)
{
    const Calendar calendar = m_store.calendar();
    const auto& source = m_store.dailyClose().dailyHandoffSource();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("dailyHandoffSourceDetailContent"));
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    stack->setSpacing(AppSpacing::x4);

    auto* head = new QVBoxLayout;
    head->setSpacing(AppSpacing::x2);
    head->addWidget(DrawerPainting::label(
        QStringLiteral("这条内容来自哪里"), AppUIFontSize::caption, QFont::Medium, AppColor::textFaint(), content));
    auto* heading = wrapping(DrawerPainting::label(source ? source->sourceText : QStringLiteral("来源"), AppUIFontSize::heading,
        QFont::DemiBold, AppColor::textPrimary(), content));
    heading->setObjectName(QStringLiteral("dailyHandoffSourceHeading"));
    head->addWidget(heading);
    auto* summary = wrapping(DrawerPainting::label(
        DailyHandoffSourceLocatorText::summary(source ? std::optional(source->sourceLabel) : std::nullopt, current),
        AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), content));
    summary->setObjectName(QStringLiteral("dailyHandoffSourceSummary"));
    head->addWidget(summary);
    stack->addLayout(head);

    const auto ruled = [&](QWidget* parent) {
        auto* box = new EdgeLine(true, parent);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, AppSpacing::x3, 0, 0);
        layout->setSpacing(AppSpacing::x2);
        return std::pair { box, layout };
    };
    if (!current.orderedSources.empty()) {
        auto [rangeBox, rangeStack] = ruled(content);
        rangeStack->addWidget(
            DrawerPainting::label(QStringLiteral("原始位置"), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), rangeBox));
        auto* range = DrawerPainting::label(DailyHandoffSourceLocatorText::range(current, calendar), AppUIFontSize::meta,
            QFont::Medium, AppColor::textSecondary(), rangeBox);
        range->setObjectName(QStringLiteral("dailyHandoffSourceRange"));
        rangeStack->addWidget(range);
        stack->addWidget(rangeBox);

        auto* rows = new QVBoxLayout;
        rows->setSpacing(0);
        for (const auto& block : current.orderedSources) {
            auto* row = new EdgeLine(true, content);
            row->setObjectName(QStringLiteral("dailyHandoffSourceRow"));
            auto* lines = new QVBoxLayout(row);
            lines->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2);
            lines->setSpacing(AppSpacing::x1);
            lines->addWidget(wrapping(
                DrawerPainting::label(block.title, AppUIFontSize::meta, QFont::Medium, AppColor::textPrimary(), row)));
            lines->addWidget(DrawerPainting::label(block.timeRangeText + QStringLiteral(" · ") + block.durationText,
                AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), row));
            lines->addWidget(
                DrawerPainting::label(factualMetaText(block), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), row));
            rows->addWidget(row);
        }
        stack->addLayout(rows);
        if (current.missingSourceCount > 0) {
            auto* missing = DrawerPainting::label(QString::number(current.missingSourceCount) + QStringLiteral(" 段来源已不可用"),
                AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), content);
            missing->setObjectName(QStringLiteral("dailyHandoffSourceMissing"));
            stack->addWidget(missing);
        }
    } else {
        auto [goneBox, goneStack] = ruled(content);
        goneBox->setObjectName(QStringLiteral("dailyHandoffSourceUnavailable"));
        goneStack->addWidget(DrawerPainting::label(QStringLiteral("这些来源时间块已不可用"), AppUIFontSize::meta, QFont::Medium,
            AppColor::textSecondary(), goneBox));
        goneStack->addWidget(wrapping(DrawerPainting::label(QStringLiteral("时间块可能已在时间流中合并或调整；你的判断与草稿不受影响。"),
            AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), goneBox)));
        stack->addWidget(goneBox);
    }
    stack->addWidget(wrapping(DrawerPainting::label(QStringLiteral("定位只读；更正仍在完整时间流的详情中进行。"), AppUIFontSize::micro,
        QFont::Normal, AppColor::textFaint(), content)));
    stack->addStretch(1);
    delete m_detail->takeWidget();
    m_detail->setWidget(content);
    content->setAutoFillBackground(false);
}

void DailyHandoffSourceLocatorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
}
