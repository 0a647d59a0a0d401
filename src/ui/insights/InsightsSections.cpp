#include "ui/insights/InsightsSections.h"

#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/SpacedPlainText.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/insights/InsightControls.h"
#include "ui/insights/InsightsPresentation.h"
#include "ui/style/AppColor.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace InsightsSections {

namespace {

using namespace InsightControls;
namespace P = InsightsPresentation;

QWidget* symbol(const QString& name, int size, const QColor& color, QWidget* parent, int topPadding = 0)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcons::symbol(name, color, size, parent->devicePixelRatioF()));
    label->setFixedSize(size, size + topPadding);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return label;
}

QWidget* divider(QWidget* parent, int inset)
{
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(inset, 0, inset, 0);
    row->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), holder));
    return holder;
}

// A titled section with its hairline 22 below what comes before and 20 above the title.
QWidget* section(const QString& title, const std::vector<QWidget*>& children, QWidget* parent)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("insightSection"));
    box->setAccessibleName(title);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 22, 0, 0);
    column->setSpacing(0);
    column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), box));
    column->addSpacing(19);
    auto* stack = new QVBoxLayout;
    stack->setSpacing(14);
    stack->addWidget(text(title, 14, QFont::DemiBold, AppColor::textPrimary(), box));
    for (QWidget* child : children) {
        child->setParent(box);
        stack->addWidget(child);
    }
    column->addLayout(stack);
    return box;
}

QWidget* findingsList(const std::vector<InsightFinding>& findings, const Actions& actions, QWidget* parent)
{
    auto* panel = new QuietPanel(parent);
    panel->setObjectName(QStringLiteral("insightFindings"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (std::size_t i = 0; i < findings.size(); ++i) {
        const InsightFinding& f = findings[i];
        auto* row = new RowButton(panel);
        row->setObjectName(QStringLiteral("insightFinding"));
        row->setAccessibleName(f.title);
        row->setAccessibleDescription(f.detail);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 12, 14, 12);
        line->setSpacing(12);
        line->addWidget(new Swatch(QSize(2, 34), AppColor::projectColor(f.colorToken), false, row), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* first = new QHBoxLayout;
        first->setSpacing(8);
        auto* dimension = text(P::dimensionLabel(f.dimension), 10, QFont::Medium, AppColor::textMuted(), row);
        dimension->setObjectName(QStringLiteral("insightFindingDimension"));
        auto* title = new ClampedTextLabel(f.title, DrawerPainting::font(13, QFont::DemiBold), AppColor::textPrimary(), 2,
            ClampedTextLabel::Elide::end, 0, row);
        title->setObjectName(QStringLiteral("insightFindingTitle"));
        // On the title's first baseline, also when the title takes two lines.
        dimension->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        dimension->setContentsMargins(
            0, std::max(0, QFontMetrics(title->font()).ascent() - QFontMetrics(dimension->font()).ascent()), 0, 0);
        first->addWidget(dimension, 0, Qt::AlignTop);
        first->addWidget(title, 1);
        texts->addLayout(first);
        auto* detail = new ClampedTextLabel(f.detail, DrawerPainting::font(12, QFont::Normal), AppColor::textSecondary(), 2,
            ClampedTextLabel::Elide::end, 0, row);
        detail->setObjectName(QStringLiteral("insightFindingDetail"));
        texts->addWidget(detail);
        texts->addWidget(new ElidedText(f.basis, 10, QFont::Normal, AppColor::textFaint(), row));
        line->addLayout(texts, 1);
        // The row's 12 on both sides of a space of at least 12 (a spacer takes none of its own).
        line->addSpacing(12 + 12);
        line->addWidget(symbol(QStringLiteral("arrow.up.right"), 10, AppColor::textFaint(), row, 2), 0, Qt::AlignTop);
        const InsightSourceTarget target = f.sourceTarget;
        QObject::connect(row, &QAbstractButton::clicked, row, [actions, target] { actions.openSource(target); });
        column->addWidget(row);
        if (i + 1 < findings.size())
            column->addWidget(divider(panel, 14));
    }
    return panel;
}

QWidget* linkLine(const QColor& dot, const QString& label, bool arrow, QWidget* parent, QWidget** rowOut)
{
    QWidget* host = nullptr;
    if (arrow) {
        auto* button = new RowButton(parent);
        host = button;
    } else {
        host = new QWidget(parent);
    }
    host->setAccessibleName(label);
    auto* panelLayout = new QVBoxLayout(host);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QuietPanel(host);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setFixedHeight(42);
    auto* line = new QHBoxLayout(panel);
    line->setContentsMargins(14, 0, 14, 0);
    line->setSpacing(8);
    line->addWidget(new Swatch(QSize(6, 6), dot, true, panel));
    line->addWidget(text(label, 12, QFont::Medium, AppColor::textSecondary(), panel));
    // The row's spacing stands on both sides of the flexible space.
    line->addSpacing(8);
    line->addStretch(1);
    if (arrow)
        line->addWidget(symbol(QStringLiteral("arrow.up.right"), 10, AppColor::textFaint(), panel));
    panelLayout->addWidget(panel);
    if (rowOut)
        *rowOut = host;
    return host;
}

QWidget* overview(const InsightProjection& p, const Actions& actions, QWidget* parent)
{
    std::vector<QWidget*> children;
    auto* card = new QuietPanel(parent, QuietPanel::Corners::trailing);
    card->setObjectName(QStringLiteral("insightOverviewCard"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(20, 16, 18, 16);
    column->setSpacing(0);
    auto* sentence = text(p.todaySentence(), 18, QFont::DemiBold, AppColor::textPrimary(), card, true);
    setSpacedPlainText(sentence, p.todaySentence(), 3);
    column->addWidget(sentence);
    column->addSpacing(8);
    column->addWidget(text(p.todayCaveat(), 12, QFont::Normal, AppColor::textMuted(), card, true));
    if (const auto count = P::supportingCount(p)) {
        column->addSpacing(5);
        auto* label = text(*count, 11, QFont::Normal, AppColor::textFaint(), card);
        label->setObjectName(QStringLiteral("insightSupportingCount"));
        column->addWidget(label);
    }
    const auto& metrics = p.analysis.metrics;
    if (!metrics.empty()) {
        // 15 above the line; the line lies on the first point of the grid's 14 above it.
        column->addSpacing(15);
        column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), card));
        column->addSpacing(13);
        auto* grid = new QWidget(card);
        grid->setObjectName(QStringLiteral("insightMetricGrid"));
        auto* layout = new AdaptiveGridLayout(P::metricGridSpacing, grid);
        for (const auto& m : metrics) {
            auto* cell = new QWidget(grid);
            cell->setObjectName(QStringLiteral("insightMetric"));
            cell->setAccessibleName(m.label + QLatin1Char(' ') + m.value);
            cell->setMinimumHeight(54);
            auto* lines = new QVBoxLayout(cell);
            lines->setContentsMargins(0, 0, 0, 0);
            lines->setSpacing(5);
            lines->addWidget(text(m.label, 11, QFont::Normal, AppColor::textMuted(), cell));
            auto* value = text(m.value, 16, QFont::DemiBold, AppColor::textPrimary(), cell, true);
            value->setFont(DrawerPainting::font(16, QFont::DemiBold, true));
            lines->addWidget(value);
            if (m.detail)
                lines->addWidget(text(*m.detail, 10, QFont::Normal, AppColor::textFaint(), cell, true));
            lines->addStretch(1);
            layout->addWidget(cell);
        }
        column->addWidget(grid);
    }
    children.push_back(card);
    const auto findings = P::overviewFindings(p);
    if (!findings.empty())
        children.push_back(findingsList(findings, actions, parent));
    if (p.pendingCount >= 1) {
        QWidget* row = nullptr;
        linkLine(AppColor::warning(), P::pendingLinkText(p.pendingCount), true, parent, &row);
        row->setObjectName(QStringLiteral("insightPendingLink"));
        const InsightSourceTarget target = p.pendingSourceTarget;
        QObject::connect(static_cast<RowButton*>(row), &QAbstractButton::clicked, row,
            [actions, target] { actions.openSource(target); });
        children.push_back(row);
    }
    return section(QStringLiteral("概览"), children, parent);
}

QWidget* distributionRow(const QString& title, const QString& detail, std::optional<QString> delta,
    const QColor& deltaColor, std::optional<QString> meta, double progress, ThemeColorToken token, QWidget* parent)
{
    auto* row = new RowButton(parent);
    row->setObjectName(QStringLiteral("insightDistributionRow"));
    row->setAccessibleName(title);
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(5);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new ElidedText(title, 12, QFont::Medium, AppColor::textSecondary(), row), 1);
    if (!meta) {
        auto* figure = text(detail, 11, QFont::Medium, AppColor::textMuted(), row);
        figure->setFont(DrawerPainting::font(11, QFont::Medium, true));
        // The line's spacing on both sides of the flexible spacer.
        head->addSpacing(8);
        head->addWidget(figure);
    } else if (delta) {
        // The line's 8 on both sides of a space of at least 6.
        head->addSpacing(6 + 8);
        head->addWidget(text(*delta, 10, QFont::Medium, deltaColor, row));
    }
    lines->addLayout(head);
    if (meta)
        lines->addWidget(new ElidedText(*meta, 10, QFont::Normal, AppColor::textMuted(), row));
    QColor fill = AppColor::projectColor(token);
    fill.setAlphaF(0.75);
    lines->addWidget(new ProgressBar(progress, fill, 5, fill, row));
    return row;
}

QWidget* panel(const QString& heading, QWidget* parent, QVBoxLayout** contentOut)
{
    auto* box = new QuietPanel(parent);
    box->setAccessibleName(heading);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(text(heading, 12, QFont::Medium, AppColor::textMuted(), box));
    *contentOut = column;
    return box;
}

QWidget* emptyLine(const QString& value, QWidget* parent)
{
    auto* label = text(value, 12, QFont::Normal, AppColor::textFaint(), parent);
    label->setMinimumHeight(56);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QWidget* distributionPanel(const QString& title, const std::vector<InsightDistributionItem>& items,
    const QString& emptyText, const Actions& actions, QWidget* parent)
{
    QVBoxLayout* content = nullptr;
    QWidget* box = panel(title, parent, &content);
    box->setObjectName(QStringLiteral("insightDistributionPanel"));
    if (items.empty()) {
        content->addWidget(emptyLine(emptyText, box));
    } else {
        auto* rows = new QVBoxLayout;
        rows->setSpacing(8);
        for (const auto& item : items) {
            QWidget* row = distributionRow(
                item.title, item.detail, std::nullopt, {}, std::nullopt, item.progress, item.colorToken, box);
            const InsightSourceTarget target = item.sourceTarget;
            QObject::connect(static_cast<RowButton*>(row), &QAbstractButton::clicked, row,
                [actions, target] { actions.openSource(target); });
            rows->addWidget(row);
        }
        content->addLayout(rows);
    }
    return box;
}

QWidget* allocation(const InsightProjection& p, const Actions& actions, QWidget* parent)
{
    auto* pair = new QWidget(parent);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    if (p.dataState != InsightDataState::insufficient) {
        QVBoxLayout* content = nullptr;
        QWidget* box = panel(QStringLiteral("Project / 方向"), pair, &content);
        box->setObjectName(QStringLiteral("insightProjectAllocation"));
        const auto rows = P::projectAllocationRows(p.directionItems, p.intentRows);
        if (rows.empty()) {
            content->addWidget(emptyLine(QStringLiteral("暂无 Project 数据"), box));
        } else {
            auto* list = new QVBoxLayout;
            list->setSpacing(10);
            for (const auto& r : rows) {
                QWidget* w = distributionRow(
                    r.title, {}, r.delta, P::toneColor(r.deltaTone), r.meta, r.progress, r.colorToken, box);
                const InsightSourceTarget target = r.target;
                QObject::connect(static_cast<RowButton*>(w), &QAbstractButton::clicked, w,
                    [actions, target] { actions.openSource(target); });
                list->addWidget(w);
            }
            content->addLayout(list);
        }
        row->addWidget(box, 1, Qt::AlignTop);
    } else {
        row->addWidget(distributionPanel(QStringLiteral("Project"), p.directionItems, QStringLiteral("暂无 Project 数据"),
                           actions, pair),
            1, Qt::AlignTop);
    }
    // Top-aligned, each panel as tall as its own rows.
    row->addWidget(
        distributionPanel(QStringLiteral("Label"), p.labelItems, QStringLiteral("暂无 Label 数据"), actions, pair), 1,
        Qt::AlignTop);
    return section(QStringLiteral("时间去了哪里"), { pair }, parent);
}

QWidget* dailyShape(const InsightAnalysisReport& report, bool isWeek, const Actions& actions, QWidget* parent)
{
    auto* box = new QuietPanel(parent);
    box->setObjectName(QStringLiteral("insightDailyShape"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const auto& days = report.dailySummaries;
    for (std::size_t i = 0; i < days.size(); ++i) {
        const InsightDailySummary& day = days[i];
        const bool recorded = day.durationSeconds >= 1;
        auto* row = new RowButton(box);
        row->setObjectName(QStringLiteral("insightDayRow"));
        row->setAccessibleName(day.dateLabel + QLatin1Char(' ') + day.durationText);
        row->setMinimumHeight(56);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 0, 14, 0);
        line->setSpacing(14);
        auto* dateColumn = new QWidget(row);
        dateColumn->setFixedWidth(isWeek ? 96 : 82);
        dateColumn->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* dates = new QVBoxLayout(dateColumn);
        dates->setContentsMargins(0, 0, 0, 0);
        dates->setSpacing(3);
        // Each column's two lines stand together, centred in the row, not spread over its height.
        dates->addStretch(1);
        auto* dateText = new ElidedText(day.dateLabel, 12, QFont::Medium,
            recorded ? AppColor::textPrimary() : AppColor::textMuted(), dateColumn);
        dateText->setObjectName(QStringLiteral("insightDayDate"));
        dates->addWidget(dateText);
        auto* duration = text(
            day.durationText, 11, QFont::Medium, recorded ? AppColor::textSecondary() : AppColor::textFaint(), dateColumn);
        duration->setFont(DrawerPainting::font(11, QFont::Medium, true));
        duration->setObjectName(QStringLiteral("insightDayDuration"));
        dates->addWidget(duration);
        dates->addStretch(1);
        line->addWidget(dateColumn);
        const auto fill = P::dayFill(day, report.maximumDailySeconds);
        line->addWidget(new ProgressBar(fill.value_or(0), AppColor::meterFill(), 6, AppColor::meterFill(), row), 1);
        auto* trailing = new QWidget(row);
        trailing->setFixedWidth(158);
        trailing->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* ends = new QVBoxLayout(trailing);
        ends->setContentsMargins(0, 0, 0, 0);
        ends->setSpacing(3);
        ends->addStretch(1);
        ends->addWidget(new ElidedText(P::dayProject(day), 11, QFont::Medium,
            recorded ? AppColor::textSecondary() : AppColor::textFaint(), trailing, Qt::AlignRight));
        ends->addWidget(new ElidedText(P::dayDetail(day), 10, QFont::Normal, AppColor::textFaint(), trailing, Qt::AlignRight));
        ends->addStretch(1);
        line->addWidget(trailing);
        QWidget* chevron = symbol(QStringLiteral("chevron.right"), 9, AppColor::textFaint(), row);
        chevron->setFixedWidth(12); // centred in a box 12 wide
        static_cast<QLabel*>(chevron)->setAlignment(Qt::AlignCenter);
        line->addWidget(chevron);
        const InsightSourceTarget target = day.sourceTarget;
        QObject::connect(row, &QAbstractButton::clicked, row, [actions, target] { actions.openSource(target); });
        column->addWidget(row);
        if (i + 1 < days.size())
            column->addWidget(divider(box, 14));
    }
    return box;
}

QWidget* continuityRow(const InsightStableObservation& o, const InsightFact& fact, const Actions& actions, QWidget* parent)
{
    auto* button = new RowButton(parent);
    button->setObjectName(QStringLiteral("insightContinuityRow"));
    button->setAccessibleName(fact.title);
    auto* outer = new QVBoxLayout(button);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QuietPanel(button);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(14, 14, 14, 14);
    line->setSpacing(12);
    line->addWidget(new Swatch(QSize(2, 34), AppColor::temporalSignal(), false, card), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(text(P::continuityKindLabel(o.kind), 10, QFont::Medium, AppColor::textMuted(), card));
    texts->addWidget(text(fact.title, 13, QFont::DemiBold, AppColor::textPrimary(), card, true));
    auto* detail = new ClampedTextLabel(o.timeRangeText + QStringLiteral(" · ") + o.evidence,
        DrawerPainting::font(11, QFont::Normal), AppColor::textMuted(), 2, ClampedTextLabel::Elide::end, 0, card);
    detail->setObjectName(QStringLiteral("insightContinuityDetail"));
    texts->addWidget(detail);
    line->addLayout(texts, 1);
    // The row's 12 on both sides of a spacer of at least 12.
    line->addSpacing(12 + 12);
    line->addWidget(symbol(QStringLiteral("arrow.up.right"), 10, AppColor::textFaint(), card, 2), 0, Qt::AlignTop);
    outer->addWidget(card);
    const InsightSourceTarget target = fact.sourceTarget;
    QObject::connect(button, &QAbstractButton::clicked, button, [actions, target] { actions.openSource(target); });
    return button;
}

QWidget* flow(const InsightProjection& p, const Actions& actions, QWidget* parent)
{
    const auto c = P::FlowComposition::make(
        p.analysis.findings, p.rhythmFacts, p.stableObservation, p.focusSessionCount);
    std::vector<QWidget*> children;
    children.push_back(dailyShape(p.analysis, p.range == InsightRange::week, actions, parent));
    if (!c.materialFindings.empty())
        children.push_back(findingsList(c.materialFindings, actions, parent));
    if (c.observation && c.fallbackContinuityFact)
        children.push_back(continuityRow(*c.observation, *c.fallbackContinuityFact, actions, parent));
    if (c.showsFocusCount) {
        const bool tappable = c.observation && c.observation->kind == InsightStableObservation::Kind::focusSession;
        QWidget* row = nullptr;
        linkLine(AppColor::temporalSignal(), P::focusCountText(c.focusSessionCount), tappable, parent, &row);
        row->setObjectName(QStringLiteral("insightFocusCount"));
        if (tappable) {
            const InsightSourceTarget target = c.observation->sourceTarget;
            QObject::connect(static_cast<RowButton*>(row), &QAbstractButton::clicked, row,
                [actions, target] { actions.openSource(target); });
        }
        children.push_back(row);
    }
    return section(QStringLiteral("时间怎样流动"), children, parent);
}

QWidget* loadErrorRow(const Actions& actions, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("insightLoadError"));
    row->setFixedHeight(36);
    row->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tinted = new QWidget(row);
    tinted->setObjectName(QStringLiteral("insightLoadErrorFill"));
    tinted->setAttribute(Qt::WA_StyledBackground, true);
    // Named, so that the text and the button inside draw no fill or line of their own.
    tinted->setStyleSheet(QStringLiteral("#insightLoadErrorFill { background-color: %1; border-bottom: 1px solid %2; }")
                              .arg(AppColor::tint2().name(QColor::HexArgb), AppColor::borderSoft().name(QColor::HexArgb)));
    auto* line = new QHBoxLayout(tinted);
    line->setContentsMargins(12, 0, 12, 0);
    line->setSpacing(12);
    line->addWidget(text(QStringLiteral("暂时无法读取这个时间范围。"), 12, QFont::Normal, AppColor::textMuted(), tinted));
    // The row's spacing stands on both sides of the flexible spacer.
    line->addSpacing(12);
    line->addStretch(1);
    auto* retry = new TextButton(QStringLiteral("重试"), TextButton::Style::ghost, tinted);
    retry->setObjectName(QStringLiteral("insightLoadRetry"));
    QObject::connect(retry, &QAbstractButton::clicked, retry, [actions] { actions.retryLoad(); });
    line->addWidget(retry);
    column->addWidget(tinted);
    return row;
}

} // namespace

QWidget* makeColumn(const InsightProjection& projection, bool showsLoadError, const Actions& actions, QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("insightColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(28, 22, 28, 22);
    layout->setSpacing(0);
    if (showsLoadError)
        layout->addWidget(loadErrorRow(actions, column));
    layout->addWidget(overview(projection, actions, column));
    layout->addWidget(allocation(projection, actions, column));
    layout->addWidget(flow(projection, actions, column));
    layout->addStretch(1);
    return column;
}

} // namespace InsightsSections
