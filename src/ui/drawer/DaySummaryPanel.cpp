#include "ui/drawer/DaySummaryPanel.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/FocusRing.h"

#include "app/timeline/ZedeRiviPresentationClock.h"
#include "core/text/ShownText.h"
#include "ui/controls/ShownTextFit.h"
#include "ui/drawer/DaySummaryPresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/drawer/DrawerSymbol.h"
#include "ui/drawer/SavedReviewViews.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppFontSize.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayoutItem>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using Item = DaySummaryProjection::Item;

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// The ring's picture: a circle the size of the ring's frame, stroked with its centre on that
// circle, so half the stroke lies outside the frame. It is drawn on the panel's content, beside
// the frame, so nothing clips that half and the layout keeps the frame's size.
class SummaryRingPicture : public QWidget {
public:
    static constexpr qreal lineWidth = 12;
    static constexpr int overhang = 7; // half the stroke, and a point for its smoothed edge

    explicit SummaryRingPicture(QWidget* canvas)
        : QWidget(canvas)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("summaryRingPicture"));
    }
    void setItems(const std::vector<Item>& items)
    {
        m_items = items;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle = QRectF(rect()).adjusted(overhang, overhang, -overhang, -overhang);
        painter.setPen(QPen(AppColor::ringTrack(), lineWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawEllipse(circle);
        const auto arcs = DaySummaryPresentation::ringArcs(m_items);
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const auto [start, end] = arcs[i];
            if (end <= start)
                continue;
            painter.setPen(QPen(AppColor::projectColor(m_items[i].colorToken), lineWidth, Qt::SolidLine, Qt::FlatCap));
            // Qt measures from three o'clock against the clock in 1/16 degrees; start at the top, go clockwise.
            const int startAngle = qRound((90.0 - start * 360.0) * 16);
            const int span = -qRound((end - start) * 360.0 * 16);
            painter.drawArc(circle, startAngle, span);
        }
    }

private:
    std::vector<Item> m_items;
};

// The ring's 82-point frame in the layout; its picture follows it wherever the layout puts it.
class SummaryRing : public QWidget {
public:
    static constexpr int side = 82;

    explicit SummaryRing(QWidget* parent)
        : QWidget(parent)
    {
        setFixedSize(side, side);
    }
    void setItems(std::vector<Item> items)
    {
        if (items == m_items)
            return;
        m_items = std::move(items);
        if (m_picture)
            m_picture->setItems(m_items);
    }
    // Once the frame sits in its place: the picture goes on `canvas`, an ancestor of the frame
    // that leaves room for the overhang, and follows every move of the frame and its parents.
    void drawOn(QWidget* canvas)
    {
        m_canvas = canvas;
        m_picture = new SummaryRingPicture(canvas);
        m_picture->setItems(m_items);
        for (QWidget* w = this; w && w != canvas; w = w->parentWidget())
            w->installEventFilter(this);
        place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            place();
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    void place()
    {
        const int overhang = SummaryRingPicture::overhang;
        m_picture->setGeometry(
            QRect(mapTo(m_canvas, QPoint(0, 0)), size()).adjusted(-overhang, -overhang, overhang, overhang));
        m_picture->setVisible(isVisibleTo(m_canvas));
        m_picture->raise();
    }

    std::vector<Item> m_items;
    QWidget* m_canvas = nullptr;
    SummaryRingPicture* m_picture = nullptr;
};

class LegendSwatch : public QWidget {
public:
    LegendSwatch(ThemeColorToken token, QWidget* parent)
        : QWidget(parent)
        , m_token(token)
    {
        setFixedSize(9, 9);
    }
    void setToken(ThemeColorToken token)
    {
        if (token == m_token)
            return;
        m_token = token;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // A 6-point radius on a 9-point square: rounded to a near circle, as the token asks.
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::projectColor(m_token));
    }

private:
    ThemeColorToken m_token;
};

// Swatch, title and duration of one project; refilled in place when the day's figures move.
class LegendRow : public QWidget {
public:
    explicit LegendRow(QWidget* parent)
        : QWidget(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppSpacing::x2);
        m_swatch = new LegendSwatch(ThemeColorToken::unconfirmed, this);
        layout->addWidget(m_swatch);
        m_title = DrawerPainting::oneLineLabel({}, AppUIFontSize::caption, QFont::Medium, AppColor::textSecondary(), this);
        layout->addWidget(m_title, 1);
        // The row's spacing on both sides of a gap of at least x1 (a spacer takes none of its own).
        layout->addSpacing(AppSpacing::x1 + AppSpacing::x2);
        m_duration = DrawerPainting::label({}, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), this);
        m_duration->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true));
        layout->addWidget(m_duration);
        setObjectName(QStringLiteral("legendRow"));
    }
    void setItem(const Item& item, double total)
    {
        m_swatch->setToken(item.colorToken);
        m_title->setText(item.title);
        m_duration->setText(DaySummaryPresentation::durationText(item.seconds));
        const QString name = DaySummaryPresentation::legendAccessibilityLabel(item, total);
        if (accessibleName() != name)
            setAccessibleName(name);
    }

private:
    LegendSwatch* m_swatch = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_duration = nullptr;
};

// Percentage, title, duration, and under them the bar of the item's share.
class SummaryEvidenceRow : public QWidget {
public:
    explicit SummaryEvidenceRow(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("evidenceRow"));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(QFontMetrics(DrawerPainting::font(AppUIFontSize::caption, QFont::Medium)).height() + AppSpacing::x1 + 4);
    }
    void setItem(const Item& item, double total)
    {
        if (m_shown && item == m_item && total == m_total)
            return;
        m_shown = true;
        m_item = item;
        m_total = total;
        // An application's or a window's name as captured: kept as far as a line shows it.
        m_title = ShownText::boundedMiddle(item.title);
        setAccessibleName(text());
        update();
    }
    QString percentText() const
    {
        return QString::number(DaySummaryPresentation::percent(m_item.seconds, m_total)) + QLatin1Char('%');
    }
    QString text() const
    {
        return percentText() + QLatin1Char(' ') + m_title + QLatin1Char(' ')
            + DaySummaryPresentation::durationText(m_item.seconds);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFont mono = DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true);
        const QFont titleFont = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
        const int lineHeight = QFontMetrics(titleFont).height();
        const QRectF textRow(0, 0, width(), lineHeight);

        painter.setFont(mono);
        painter.setPen(AppColor::textMuted());
        painter.drawText(QRectF(0, 0, 28, lineHeight), Qt::AlignRight | Qt::AlignVCenter, percentText());
        const QString duration = DaySummaryPresentation::durationText(m_item.seconds);
        const int durationWidth = QFontMetrics(mono).horizontalAdvance(duration);
        painter.drawText(QRectF(width() - durationWidth, 0, durationWidth, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
            duration);

        painter.setFont(titleFont);
        painter.setPen(AppColor::textSecondary());
        const qreal titleLeft = 28 + AppSpacing::x2;
        // The row's spacing on both sides of a gap of at least x2 before the duration.
        const qreal durationGap = AppSpacing::x2 + AppSpacing::x2 + AppSpacing::x2;
        const qreal titleWidth = std::max<qreal>(0, width() - durationWidth - durationGap - titleLeft);
        painter.drawText(QRectF(titleLeft, 0, titleWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            ShownTextFit::elided(QFontMetrics(titleFont), m_title, Qt::ElideMiddle, static_cast<int>(titleWidth)));

        const QRectF bar(0, lineHeight + AppSpacing::x1, width(), 4);
        DrawerPainting::roundedRect(painter, bar, AppRadius::pill, AppColor::meterTrack());
        const double filled = DaySummaryPresentation::evidenceBarWidth(bar.width(), m_item.seconds, m_total);
        if (filled > 0)
            DrawerPainting::roundedRect(painter, QRectF(bar.left(), bar.top(), filled, bar.height()), AppRadius::pill,
                AppColor::meterFill());
    }

private:
    Item m_item;
    QString m_title;
    double m_total = 0;
    bool m_shown = false;
};

// Keeps `count` rows of one kind in `layout`, adding or removing at its end only, so the rows
// that stay keep their widgets and repaint only when what they show changes.
template <typename Row>
void keepRows(QVBoxLayout* layout, std::size_t count, QWidget* parent)
{
    while (static_cast<std::size_t>(layout->count()) > count) {
        QLayoutItem* item = layout->takeAt(layout->count() - 1);
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    while (static_cast<std::size_t>(layout->count()) < count)
        layout->addWidget(new Row(parent));
}

template <typename Row>
Row* rowAt(QVBoxLayout* layout, std::size_t index)
{
    return static_cast<Row*>(layout->itemAt(static_cast<int>(index))->widget());
}

// The entry into the daily close, fixed under the scrolling area.
class HandoffButton : public QAbstractButton, public OutlinedControl {
public:
    HandoffButton(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        setObjectName(QStringLiteral("handoffButton"));
        setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::DemiBold));
        setFixedHeight(36);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintOutlinedShape(QPainter& painter) const override
    {
        DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small,
            isDown() ? AppColor::actionActive() : AppColor::action(), AppColor::actionHover());
    }
    void paintEvent(QPaintEvent*) override
    {
        keepOutlineBehind(this);
        QPainter painter(this);
        const QRectF bounds = QRectF(rect());
        paintOutlinedShape(painter);
        FocusRing::paint(painter, this, bounds, AppRadius::small);
        const QFontMetrics metrics(font());
        const qreal glyph = AppUIFontSize::caption;
        const qreal gap = AppSpacing::x2;
        const qreal textWidth = metrics.horizontalAdvance(text());
        const qreal left = (bounds.width() - glyph - gap - textWidth) / 2;
        DrawerSymbol::paint(painter, QStringLiteral("tray.and.arrow.down"),
            QRectF(left, bounds.center().y() - glyph / 2, glyph, glyph), AppColor::onAction());
        painter.setFont(font());
        painter.setPen(AppColor::onAction());
        painter.drawText(QRectF(left + glyph + gap, 0, textWidth + 2, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
            text());
    }
};

QWidget* section(QWidget* parent, int spacing, int verticalPadding, QVBoxLayout** layout)
{
    auto* box = new QWidget(parent);
    *layout = new QVBoxLayout(box);
    (*layout)->setContentsMargins(0, verticalPadding, 0, verticalPadding);
    (*layout)->setSpacing(spacing);
    return box;
}

} // namespace

DaySummaryPanel::DaySummaryPanel(ZedeRiviPresentationClock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_scroll = DrawerPainting::scrollArea(this, true);
    auto* content = new QWidget(m_scroll);
    content->setAutoFillBackground(false);
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(AppLayout::gutterContent, AppSpacing::x4, AppLayout::gutterContent, AppSpacing::x4);
    stack->setSpacing(0);

    m_lookBack = new QVBoxLayout();
    m_lookBack->setSpacing(0);
    stack->addLayout(m_lookBack);

    QVBoxLayout* recorded = nullptr;
    stack->addWidget(section(content, AppSpacing::x2, AppSpacing::x4, &recorded));
    recorded->addWidget(DrawerPainting::label(
        QStringLiteral("记录时间"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), content));
    m_recorded = DrawerPainting::label({}, AppFontSize::xxl, QFont::DemiBold, AppColor::textPrimary(), content);
    m_recorded->setFont(DrawerPainting::font(AppFontSize::xxl, QFont::DemiBold, true));
    m_recorded->setObjectName(QStringLiteral("recordedTime"));
    recorded->addWidget(m_recorded);
    m_pending = DrawerPainting::label({}, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), content);
    m_pending->setObjectName(QStringLiteral("pendingLine"));
    recorded->addWidget(m_pending);

    stack->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), content));

    QVBoxLayout* distribution = nullptr;
    stack->addWidget(section(content, AppSpacing::x4, AppSpacing::x5, &distribution));
    distribution->addWidget(DrawerPainting::label(
        QStringLiteral("Project 分布"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), content));
    m_projectsEmpty = DrawerPainting::label(
        QStringLiteral("等待 Project 数据"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), content);
    m_projectsEmpty->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
    distribution->addWidget(m_projectsEmpty);
    m_distributionRow = new QWidget(content);
    auto* distributionLayout = new QHBoxLayout(m_distributionRow);
    distributionLayout->setContentsMargins(0, 0, 0, 0);
    distributionLayout->setSpacing(AppSpacing::x4);
    m_ring = new SummaryRing(m_distributionRow);
    m_ring->setObjectName(QStringLiteral("summaryRing"));
    distributionLayout->addWidget(m_ring, 0, Qt::AlignVCenter);
    // The rows keep their spacing as a group centred beside the ring; they never spread out.
    auto* legendColumn = new QVBoxLayout();
    legendColumn->setSpacing(0);
    legendColumn->addStretch(1);
    m_legend = new QVBoxLayout();
    m_legend->setSpacing(AppSpacing::x2);
    legendColumn->addLayout(m_legend);
    legendColumn->addStretch(1);
    distributionLayout->addLayout(legendColumn, 1);
    distribution->addWidget(m_distributionRow);
    static_cast<SummaryRing*>(m_ring)->drawOn(content);

    stack->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), content));

    QVBoxLayout* evidence = nullptr;
    stack->addWidget(section(content, AppSpacing::x3, AppSpacing::x5, &evidence));
    evidence->addWidget(DrawerPainting::label(
        QStringLiteral("主要 App 与网站"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), content));
    m_evidenceEmpty = DrawerPainting::label(
        QStringLiteral("等待活动证据"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), content);
    evidence->addWidget(m_evidenceEmpty);
    m_evidenceRows = new QVBoxLayout();
    m_evidenceRows->setSpacing(AppSpacing::x3);
    evidence->addLayout(m_evidenceRows);
    stack->addStretch(1);
    DrawerPainting::setScrollContent(m_scroll, content);
    column->addWidget(m_scroll, 1);

    m_handoffHost = new QWidget(this);
    auto* handoffPad = new QVBoxLayout(m_handoffHost);
    handoffPad->setContentsMargins(AppLayout::gutterContent, AppSpacing::x3, AppLayout::gutterContent, AppSpacing::x3);
    column->addWidget(m_handoffHost);
    m_handoffHost->hide();

    connect(&m_clock, &ZedeRiviPresentationClock::nowChanged, this, &DaySummaryPanel::refresh);
    connect(&m_clock, &ZedeRiviPresentationClock::daySummaryProjectionChanged, this, &DaySummaryPanel::refresh);
    refresh();
}

void DaySummaryPanel::setInputs(std::optional<HandoffEntry> handoffEntry, std::optional<ReturnTrace> returnTrace,
    std::optional<SavedReview> savedReview)
{
    // What the sections show; the actions behind equal texts do the same, so equal inputs
    // keep the widgets (a press on the handoff button survives the store's frequent updates).
    QStringList shown;
    shown << (handoffEntry ? QStringLiteral("entry:") + handoffEntry->title : QString());
    shown << (returnTrace ? QStringLiteral("trace:") + returnTrace->summaryText + QLatin1Char('\n') + returnTrace->progressText
                          : QString());
    if (savedReview) {
        const QJsonObject review = savedReview->projection.review.toJson();
        shown << QStringLiteral("saved:") + savedReview->saveTimeText + QString::number(savedReview->projection.sourceCount)
                + QString::fromUtf8(QJsonDocument(review).toJson(QJsonDocument::Compact));
        for (const auto& line : savedReview->projection.additionalLines)
            shown << line.title.value_or(QString()) + SavedReviewSection::lineSuffix(line)
                    + QString::number(static_cast<int>(line.state.kind));
        if (const auto& primary = savedReview->projection.primaryLine)
            shown << QStringLiteral("primary:") + primary->title.value_or(QString()) + SavedReviewSection::lineSuffix(*primary)
                    + QString::number(static_cast<int>(primary->state.kind));
    }
    m_handoffEntry = std::move(handoffEntry);
    m_returnTrace = std::move(returnTrace);
    m_savedReview = std::move(savedReview);
    if (shown == m_shownInputs && (m_handoffButton || !m_handoffEntry))
        return;
    m_shownInputs = shown;
    rebuildSections();
}

void DaySummaryPanel::rebuildSections()
{
    clearLayout(m_lookBack);
    m_returnTraceRow = nullptr;
    m_savedReviewSection = nullptr;
    auto* holder = m_scroll->widget();
    if (m_returnTrace) {
        auto* pad = new QWidget(holder);
        auto* padLayout = new QVBoxLayout(pad);
        padLayout->setContentsMargins(0, 0, 0, AppSpacing::x3);
        auto trace = m_returnTrace;
        m_returnTraceRow = new ReturnTraceRow(trace->summaryText, trace->progressText, trace->reopen, pad);
        padLayout->addWidget(m_returnTraceRow);
        m_lookBack->addWidget(pad);
    }
    if (m_savedReview) {
        auto* pad = new QWidget(holder);
        auto* padLayout = new QVBoxLayout(pad);
        padLayout->setContentsMargins(0, 0, 0, AppSpacing::x3);
        m_savedReviewSection = new SavedReviewSection(
            m_savedReview->projection, m_savedReview->saveTimeText, m_savedReview->openSources, pad);
        padLayout->addWidget(m_savedReviewSection);
        m_lookBack->addWidget(pad);
    }

    auto* handoffLayout = m_handoffHost->layout();
    clearLayout(handoffLayout);
    m_handoffButton = nullptr;
    if (m_handoffEntry) {
        m_handoffButton = new HandoffButton(m_handoffEntry->title, m_handoffHost);
        auto action = m_handoffEntry->action;
        connect(m_handoffButton, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        handoffLayout->addWidget(m_handoffButton);
    }
    m_handoffHost->setVisible(m_handoffEntry.has_value());
}

void DaySummaryPanel::refresh()
{
    const DaySummaryProjection& projection = m_clock.daySummaryProjection();
    if (m_shownProjection == projection)
        return;
    m_shownProjection = projection;
    m_recorded->setText(DaySummaryPresentation::durationText(projection.recordedSeconds));
    m_pending->setText(DaySummaryPresentation::pendingSummary(projection));

    const bool hasProjects = !projection.projects.empty();
    m_projectsEmpty->setVisible(!hasProjects);
    m_distributionRow->setVisible(hasProjects);
    static_cast<SummaryRing*>(m_ring)->setItems(projection.projects);
    const double total = DaySummaryPresentation::distributionTotal(projection);
    const std::size_t legendCount = std::min(projection.projects.size(), DaySummaryPresentation::legendLimit);
    keepRows<LegendRow>(m_legend, legendCount, m_distributionRow);
    for (std::size_t i = 0; i < legendCount; ++i)
        rowAt<LegendRow>(m_legend, i)->setItem(projection.projects[i], total);

    const bool hasEvidence = !projection.evidence.empty();
    m_evidenceEmpty->setVisible(!hasEvidence);
    m_evidenceEmpty->setText(DaySummaryPresentation::evidenceEmptyText(projection));
    const double evidenceTotal = DaySummaryPresentation::evidenceTotal(projection);
    keepRows<SummaryEvidenceRow>(m_evidenceRows, projection.evidence.size(), m_scroll->widget());
    for (std::size_t i = 0; i < projection.evidence.size(); ++i)
        rowAt<SummaryEvidenceRow>(m_evidenceRows, i)->setItem(projection.evidence[i], evidenceTotal);
}

QString DaySummaryPanel::recordedText() const
{
    return m_recorded->text();
}

QString DaySummaryPanel::pendingText() const
{
    return m_pending->text();
}

QStringList DaySummaryPanel::legendAccessibleNames() const
{
    QStringList names;
    for (int i = 0; i < m_legend->count(); ++i) {
        if (QWidget* w = m_legend->itemAt(i)->widget())
            names << w->accessibleName();
    }
    return names;
}

QStringList DaySummaryPanel::evidenceTexts() const
{
    QStringList texts;
    for (int i = 0; i < m_evidenceRows->count(); ++i) {
        if (QWidget* w = m_evidenceRows->itemAt(i)->widget())
            texts << w->accessibleName();
    }
    return texts;
}

QStringList DaySummaryPanel::emptyTexts() const
{
    QStringList texts;
    if (!m_projectsEmpty->isHidden())
        texts << m_projectsEmpty->text();
    if (!m_evidenceEmpty->isHidden())
        texts << m_evidenceEmpty->text();
    return texts;
}
