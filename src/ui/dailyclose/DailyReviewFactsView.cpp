#include "ui/dailyclose/DailyReviewFactsView.h"

#include "app/dailyclose/DailyReviewFactsPresentation.h"
#include "app/store/AppStore.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/planning/DailyHandoffCueProjection.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dailyclose/DailyHandoffReportSections.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {


// Slices clockwise from 12 o'clock over a track disc, largest project first.
class PieChart : public QWidget {
public:
    PieChart(std::vector<DaySummaryProjection::Item> items, QWidget* parent)
        : QWidget(parent)
        , m_items(std::move(items))
    {
        setFixedSize(142, 142);
        setAccessibleName(QStringLiteral("Project 时间分布"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(0.5, 0.5, width() - 1.0, height() - 1.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColor::ringTrack());
        painter.drawEllipse(disc);
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const double start = DailyReviewFactsPresentation::fractionBefore(m_items, i);
            const double end = DailyReviewFactsPresentation::fractionBefore(m_items, i + 1);
            if (end <= start)
                continue;
            QPainterPath slice;
            slice.moveTo(disc.center());
            // Qt turns counter-clockwise from 3 o'clock; this starts at 12 and runs clockwise.
            slice.arcTo(disc, 90.0 - start * 360.0, -(end - start) * 360.0);
            slice.closeSubpath();
            painter.fillPath(slice, AppColor::projectColor(m_items[i].colorToken));
        }
    }

private:
    std::vector<DaySummaryProjection::Item> m_items;
};

QString duration(double seconds)
{
    return DailyHandoffCueProjection::durationText(seconds);
}

QWidget* memoryCard(const DailyReviewLocalReportProjection::BlockItem& item, int minHeight, QWidget* parent)
{
    auto* card = new DailyHandoffSurface(AppColor::tint2(), QColor(), false, parent);
    card->setObjectName(QStringLiteral("memoryCard"));
    card->setMinimumHeight(minHeight);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    column->setSpacing(AppSpacing::x2);
    column->addWidget(dailyHandoffText(item.title, AppUIFontSize::meta, QFont::Medium, AppColor::textPrimary(), card, true));
    column->addStretch(1);
    // The card's spacing on both sides of a space of at least 4 (a spacer takes none of its own).
    column->addSpacing(4 + AppSpacing::x2);
    QLabel* length = dailyHandoffText(duration(item.seconds), AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), card);
    length->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true));
    column->addWidget(length);
    return card;
}

DailyReviewLocalReportProjection reportOf(AppStore& store)
{
    // The day's now as the time flow presents it, so the recording block counts as far as
    // the lane and the day overview draw it.
    const auto& flow = store.timeline().todayFlow();
    return DailyReviewLocalReportProjection::make(flow.blocks, flow.activityEvents, flow.themes, flow.date,
        store.timeline().zedeRiviPresentationNow(), store.calendar());
}

// The report's words and figures as shown; the same again leaves the view as it is drawn.
QStringList shownTexts(const DailyReviewLocalReportProjection& report)
{
    QStringList texts { DailyReviewFactsPresentation::headline(report),
        DailyReviewFactsPresentation::rangeLine(report).value_or(QString()), duration(report.recordedSeconds) };
    for (const auto& item : report.projects)
        texts << item.id << item.title << duration(item.seconds);
    for (const auto& block : report.blocks)
        texts << block.id.toString() << block.title << duration(block.seconds);
    return texts;
}

} // namespace

DailyReviewFactsView::DailyReviewFactsView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(AppSpacing::x8);
    auto* local = new QWidget(this);
    m_column = new QVBoxLayout(local);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(AppSpacing::x8);
    outer->addWidget(local);
    m_cues = new DailyHandoffCueList(store, this);
    outer->addWidget(m_cues);
    m_todoReport = new DailyReviewTodoReportView(store, this);
    outer->addWidget(m_todoReport);
    m_aiReport = new DailyHandoffAIReportView(store, this);
    outer->addWidget(m_aiReport);
    outer->addStretch(1);
    rebuild();
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, &DailyReviewFactsView::rebuild);
    connect(&store.timeline().zedeRiviPresentationClock(), &ZedeRiviPresentationClock::nowChanged, this,
        &DailyReviewFactsView::followPresent);
}

void DailyReviewFactsView::followPresent()
{
    if (!isVisible()) {
        m_behindPresent = true;
        return;
    }
    if (shownTexts(reportOf(m_store)) != m_shownTexts)
        rebuild();
}

void DailyReviewFactsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_behindPresent) {
        m_behindPresent = false;
        followPresent();
    }
}

void DailyReviewFactsView::rebuild()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const auto report = reportOf(m_store);
    m_shownTexts = shownTexts(report);

    auto* opening = new QWidget(this);
    auto* openingColumn = new QVBoxLayout(opening);
    openingColumn->setContentsMargins(0, 0, 0, 0);
    openingColumn->setSpacing(AppSpacing::x2);
    openingColumn->addWidget(dailyHandoffText(QStringLiteral("今天报告"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), opening));
    QLabel* headline = dailyHandoffText(DailyReviewFactsPresentation::headline(report), 22, QFont::DemiBold, AppColor::textPrimary(), opening, true);
    headline->setObjectName(QStringLiteral("factsHeadline"));
    openingColumn->addWidget(headline);
    if (const auto range = DailyReviewFactsPresentation::rangeLine(report))
        openingColumn->addWidget(dailyHandoffText(*range, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), opening));
    m_column->addWidget(opening);

    auto* portrait = new DailyHandoffSurface(AppColor::raisedSurface(), AppColor::borderSoft(), false, this);
    portrait->setMinimumHeight(184);
    auto* portraitRow = new QHBoxLayout(portrait);
    portraitRow->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    portraitRow->setSpacing(AppSpacing::x6);
    portraitRow->addWidget(new PieChart(report.projects, portrait), 0, Qt::AlignVCenter);
    auto* totals = new QVBoxLayout;
    totals->setSpacing(AppSpacing::x3);
    totals->addStretch();
    QLabel* total = dailyHandoffText(duration(report.recordedSeconds), 28, QFont::DemiBold, AppColor::textPrimary(), portrait);
    total->setObjectName(QStringLiteral("factsTotal"));
    totals->addWidget(total);
    totals->addWidget(dailyHandoffText(QStringLiteral("今天被记录下来的时间"), AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), portrait));
    auto* legend = new QVBoxLayout;
    legend->setSpacing(AppSpacing::x2);
    for (std::size_t i = 0; i < std::min(report.projects.size(), DailyReviewFactsPresentation::legendLimit); ++i) {
        const auto& item = report.projects[i];
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::x2);
        row->addWidget(new DailyHandoffDot(AppColor::projectColor(item.colorToken), 7, portrait), 0, Qt::AlignVCenter);
        // One line, cut with an ellipsis.
        auto* title = new ClampedTextLabel(item.title, DrawerPainting::font(AppUIFontSize::caption, QFont::Normal),
            AppColor::textSecondary(), 1, ClampedTextLabel::Elide::end, 0, portrait);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(title, 1);
        // The row's spacing stands on both sides of the flexible space before the duration.
        row->addSpacing(AppSpacing::x2);
        QLabel* seconds = dailyHandoffText(duration(item.seconds), AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), portrait);
        seconds->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true));
        row->addWidget(seconds);
        legend->addLayout(row);
    }
    totals->addLayout(legend);
    totals->addStretch();
    portraitRow->addLayout(totals, 1);
    m_column->addWidget(portrait);

    auto* memories = new QWidget(this);
    auto* memoriesColumn = new QVBoxLayout(memories);
    memoriesColumn->setContentsMargins(0, 0, 0, 0);
    memoriesColumn->setSpacing(AppSpacing::x3);
    memoriesColumn->addWidget(
        dailyHandoffText(QStringLiteral("占据今天的几段时间"), AppUIFontSize::caption, QFont::DemiBold, AppColor::textSecondary(), memories));
    if (report.blocks.empty()) {
        memoriesColumn->addWidget(
            dailyHandoffText(QStringLiteral("暂无已描述的时间块"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), memories));
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::x3);
        row->addWidget(memoryCard(report.blocks[0], 174, memories), 1, Qt::AlignTop);
        if (report.blocks.size() > 1) {
            auto* side = new QWidget(memories);
            side->setMaximumWidth(230);
            side->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            auto* sideColumn = new QVBoxLayout(side);
            sideColumn->setContentsMargins(0, 0, 0, 0);
            sideColumn->setSpacing(AppSpacing::x3);
            for (std::size_t i = 1; i < std::min(report.blocks.size(), DailyReviewFactsPresentation::memoryCardLimit); ++i)
                sideColumn->addWidget(memoryCard(report.blocks[i], 81, side));
            row->addWidget(side, 1, Qt::AlignTop);
        }
        memoriesColumn->addLayout(row);
    }
    m_column->addWidget(memories);
}
