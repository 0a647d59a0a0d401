#include "ui/thoughts/ThoughtsView.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/thoughts/ThoughtsStore.h"
#include "ui/controls/FocusRing.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtsDatePresentation.h"
#include "ui/thoughts/ThoughtsExpandedView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace {

class SegmentTrack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        DrawerPainting::roundedRect(p, rect(), AppRadius::small, AppColor::raisedSurface());
    }
};

void paintBottomRule(QPainter& p, const QWidget* row)
{
    p.fillRect(QRect(0, row->height() - 1, row->width(), 1), AppColor::borderSoft());
}

// A plain clickable row sized by the layout it holds: only its labels and rule are drawn.
class DayRowButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBottomRule(p, this);
        FocusRing::paint(p, this, rect(), AppRadius::small);
    }
};

// A reading row: its rule lies over its bottom edge, inside the row's own height.
class ReadingRow : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintBottomRule(p, this);
    }
};

QWidget* emptyText(const QString& text, QWidget* parent)
{
    QLabel* label
        = DrawerPainting::label(text, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), parent);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(180);
    label->setObjectName(QStringLiteral("thoughts-empty"));
    return label;
}

// A label whose text is outside text that may be selected and copied.
QLabel* readingText(const QString& text, int size, const QColor& color, QWidget* parent)
{
    QLabel* label = DrawerPainting::label(text, size, QFont::Normal, color, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Outside text that may be selected and copied, at most `maxLines` lines of the width it is
// given, the last one ending in an ellipsis where the text goes on.
class ClampedReadingText : public QLabel {
public:
    ClampedReadingText(const QString& text, int size, const QColor& color, int maxLines, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
        , m_maxLines(maxLines)
        , m_probe(readingText(QString(), size, color, nullptr))
    {
        setTextFormat(Qt::PlainText);
        setFont(DrawerPainting::font(size, QFont::Normal));
        DrawerPainting::setLabelColor(this, color);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Assistive tools read the whole text, not the lines it is cut to.
        setAccessibleName(text);
        m_probe->setWordWrap(false);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    const QString& fullText() const { return m_full; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Measured as the label lays out the lines it would show at that width; layouts ask
        // the same width many times over.
        if (width != m_measuredWidth) {
            m_probe->setText(shown(width));
            m_measuredHeight = m_probe->sizeHint().height();
            m_measuredWidth = width;
        }
        return m_measuredHeight;
    }
    QSize sizeHint() const override { return { 0, heightForWidth(std::max(1, width())) }; }
    QSize minimumSizeHint() const override { return { 0, QFontMetrics(font()).height() }; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const QString text = shown(width());
        if (text != QLabel::text())
            setText(text);
    }
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange) {
            m_probe->setFont(font());
            m_measuredWidth = -1;
        }
        QLabel::changeEvent(event);
    }

private:
    QString shown(int width) const
    {
        return ClampedTextLabel::clampedLines(m_full, font(), std::max(1, width), m_maxLines).join(QLatin1Char('\n'));
    }
    QString m_full;
    int m_maxLines;
    std::unique_ptr<QLabel> m_probe;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};

} // namespace

ThoughtsView::ThoughtsView(AppStore& store, DateSource selectedDate, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_selectedDate(std::move(selectedDate))
{
    setObjectName(QStringLiteral("thoughtsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(AppSpacing::x5, AppSpacing::x4, AppSpacing::x5, AppSpacing::x4);
    header->setSpacing(AppSpacing::x3);
    auto* track = new SegmentTrack(this);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(0);
    for (int i = 0; i < 2; ++i) {
        const auto mode = i == 0 ? ThoughtsPresentationMode::day : ThoughtsPresentationMode::recent;
        auto* segment = new ShellButton(this);
        segment->setText(i == 0 ? QStringLiteral("这天") : QStringLiteral("最近"));
        segment->setObjectName(
            i == 0 ? QStringLiteral("thoughts-mode-day") : QStringLiteral("thoughts-mode-recent"));
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(segment, &QAbstractButton::clicked, this, [this, mode] { setMode(mode); });
        segments->addWidget(segment, 1);
        m_segments[i] = segment;
    }
    header->addWidget(track, 1);
    ShellButton::Look expandLook = ShellButton::plainLook(AppColor::textMuted());
    expandLook.iconSize = 13;
    expandLook.paddingLeft = expandLook.paddingRight = 7;
    expandLook.fixedHeight = 28;
    auto* expandButton
        = new ShellButton(QString(), QStringLiteral("arrow.up.left.and.arrow.down.right"), expandLook, this);
    expandButton->setFixedSize(28, 28);
    expandButton->setToolTip(QStringLiteral("展开思绪"));
    expandButton->setAccessibleName(QStringLiteral("展开思绪"));
    expandButton->setObjectName(QStringLiteral("thoughts-expand"));
    connect(expandButton, &QAbstractButton::clicked, this, &ThoughtsView::expand);
    header->addWidget(expandButton);
    column->addLayout(header);
    column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), this));
    m_scroll = DrawerPainting::scrollArea(this, false);
    // A container with nothing to say: Tab goes to the rows it holds.
    m_scroll->setFocusPolicy(Qt::ClickFocus);
    m_scroll->setWidgetResizable(true);
    column->addWidget(m_scroll, 1);

    m_mode = m_store.thoughts().thoughtsPresentationState().mode;
    connect(&m_store.thoughts(), &ThoughtsStore::thoughtsRevisionChanged, this, &ThoughtsView::scheduleRebuild);
    // The day is published every minute; the rows read only which day it is.
    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, [this] {
        if (shownDate() != m_builtDate)
            scheduleRebuild();
    });
    connect(&m_store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &ThoughtsView::scheduleRebuild);
    connect(&m_store.thoughts(), &ThoughtsStore::thoughtsPresentationStateChanged, this, &ThoughtsView::presentIfExpanded);
    rebuild();
}

void ThoughtsView::setMode(ThoughtsPresentationMode mode)
{
    if (m_mode != mode) {
        m_mode = mode;
        scheduleRebuild();
    }
    auto state = m_store.thoughts().thoughtsPresentationState();
    state.mode = mode;
    m_store.thoughts().setThoughtsPresentationState(state);
}

void ThoughtsView::expand()
{
    auto state = m_store.thoughts().thoughtsPresentationState();
    state.mode = m_mode;
    state.selectedDateKey.reset();
    state.isExpanded = true;
    m_store.thoughts().setThoughtsPresentationState(state);
    presentIfExpanded();
}

void ThoughtsView::openDay(const QString& localDateKey)
{
    auto state = m_store.thoughts().thoughtsPresentationState();
    state.selectedDateKey = localDateKey;
    state.mode = ThoughtsPresentationMode::recent;
    state.isExpanded = true;
    m_store.thoughts().setThoughtsPresentationState(state);
    presentIfExpanded();
}

void ThoughtsView::presentIfExpanded()
{
    // A hidden panel never presents: one sheet per window, from the panel on screen.
    if (!m_store.thoughts().thoughtsPresentationState().isExpanded || !isVisible())
        return;
    ThoughtsExpandedView::present(
        m_store.thoughts(), m_store, this, m_selectedDate ? m_selectedDate() : m_store.timeline().todayFlow().date);
}

void ThoughtsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_mode != m_store.thoughts().thoughtsPresentationState().mode) {
        m_mode = m_store.thoughts().thoughtsPresentationState().mode;
        scheduleRebuild();
    }
}

void ThoughtsView::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildScheduled)
            rebuild();
    });
}

void ThoughtsView::flush()
{
    if (m_rebuildScheduled)
        rebuild();
}

QDateTime ThoughtsView::shownDate() const
{
    return m_selectedDate ? m_selectedDate() : m_store.timeline().todayFlow().date;
}

void ThoughtsView::rebuild()
{
    m_rebuildScheduled = false;
    m_builtDate = shownDate();
    for (int i = 0; i < 2; ++i) {
        const bool selected = (i == 0) == (m_mode == ThoughtsPresentationMode::day);
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
        look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
        look.fill = selected ? AppColor::controlSelected() : QColor();
        look.radius = AppRadius::small;
        look.fixedHeight = 28;
        m_segments[i]->setLook(look);
    }
    const Calendar calendar = m_store.calendar();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, AppSpacing::x8);
    column->setSpacing(0);
    if (m_mode == ThoughtsPresentationMode::day) {
        const ThoughtDay day
            = m_store.thoughts().thoughtDay(m_builtDate, calendar);
        if (day.items.empty())
            column->addWidget(emptyText(QStringLiteral("这天没有写下内容"), content));
        for (const auto& item : day.items) {
            auto* row = new ReadingRow(content);
            auto* lines = new QVBoxLayout(row);
            lines->setContentsMargins(0, AppSpacing::x5, 0, AppSpacing::x5);
            lines->setSpacing(AppSpacing::x2);
            auto* source = new QHBoxLayout;
            source->setSpacing(AppSpacing::x2);
            auto* icon = new QLabel(row);
            icon->setPixmap(AppIcons::symbol(ThoughtsPanelPresentation::iconName(item.kind),
                AppColor::textMuted(), AppUIFontSize::caption, devicePixelRatioF()));
            source->addWidget(icon);
            source->addWidget(new ClampedTextLabel(item.sourceTitle,
                                  DrawerPainting::font(AppUIFontSize::caption, QFont::Medium), AppColor::textMuted(), 1,
                                  ClampedTextLabel::Elide::end, 0, row),
                1);
            // The line ends in its spacing and a space of at least x2 (a spacer takes none of its own).
            source->addSpacing(AppSpacing::x2 + AppSpacing::x2);
            lines->addLayout(source);
            auto* text = new ClampedReadingText(item.primaryText, AppUIFontSize::body, AppColor::textPrimary(), 8, row);
            text->setObjectName(QStringLiteral("thoughts-primary-text"));
            lines->addWidget(text);
            column->addWidget(row);
        }
    } else {
        const auto days = m_store.thoughts().recentThoughtDays(ThoughtsPresentationState::recentDayLimit, calendar);
        if (days.empty())
            column->addWidget(emptyText(QStringLiteral("还没有写下的思绪"), content));
        for (const auto& day : days) {
            auto* button = new DayRowButton(content);
            button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
            button->setObjectName(QStringLiteral("thoughts-day-") + day.localDateKey);
            auto* lines = new QVBoxLayout(button);
            lines->setContentsMargins(0, AppSpacing::x4, 0, AppSpacing::x4);
            lines->setSpacing(AppSpacing::x2);
            auto* heading = new QHBoxLayout;
            heading->addWidget(DrawerPainting::label(ThoughtsDatePresentation::title(day.localDateKey),
                AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), button));
            heading->addStretch(1);
            QLabel* count = DrawerPainting::label(ThoughtsPanelPresentation::countText(day.items.size()),
                AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), button);
            count->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal, true));
            heading->addWidget(count);
            lines->addLayout(heading);
            auto* summary = new ClampedTextLabel(ThoughtsPanelPresentation::sourceSummary(day),
                DrawerPainting::font(AppUIFontSize::caption, QFont::Normal), AppColor::textMuted(), 1,
                ClampedTextLabel::Elide::end, 0, button);
            lines->addWidget(summary);
            auto* preview = new ClampedTextLabel(day.items.empty() ? QString() : day.items.front().primaryText,
                DrawerPainting::font(AppUIFontSize::caption, QFont::Normal), AppColor::textFaint(), 2,
                ClampedTextLabel::Elide::end, 0, button);
            lines->addWidget(preview);
            for (QWidget* w : button->findChildren<QWidget*>())
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            button->setAccessibleName(ThoughtsDatePresentation::title(day.localDateKey) + QStringLiteral("，")
                + ThoughtsPanelPresentation::countText(day.items.size()));
            button->setAccessibleDescription(ThoughtsPanelPresentation::sourceSummary(day));
            const QString key = day.localDateKey;
            KeyboardKeeper::markItemPart(button, key, QStringLiteral("day"), KeyboardKeeper::Part::keeps);
            connect(button, &QAbstractButton::clicked, this, [this, key] { openDay(key); });
            column->addWidget(button);
        }
    }
    column->addStretch(1);
    DrawerPainting::setScrollContent(m_scroll, content);
    m_content = content;
}

void ThoughtsView::paintEvent(QPaintEvent*) { }
