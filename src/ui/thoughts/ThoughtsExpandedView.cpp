#include "ui/thoughts/ThoughtsExpandedView.h"

#include "ui/shell/KeyboardKeeper.h"
#include "app/store/StoreContext.h"
#include "app/thoughts/ThoughtsStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "core/planning/ThoughtsWeekPresentation.h"
#include "ui/controls/LabelInsets.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppFontSize.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/thoughts/ThoughtEditorRow.h"
#include "ui/thoughts/ThoughtsDatePresentation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A rail row's look; its height with it, so a restyle keeps the row's height.
ShellButton::Look rowLook(bool selected, int height)
{
    ShellButton::Look look;
    look.fixedHeight = height;
    look.font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
    look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
    look.fill = selected ? AppColor::controlSelected() : QColor();
    look.radius = AppRadius::small;
    look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    return look;
}

// A plain symbol button, its symbol at the default size centred in a `side` square.
ShellButton* symbolButton(const QString& symbol, const QColor& color, int side, QWidget* parent)
{
    ShellButton::Look look = ShellButton::plainLook(color);
    look.iconSize = AppUIFontSize::body;
    look.paddingLeft = look.paddingRight = (side - AppUIFontSize::body) / 2;
    look.fixedHeight = side;
    auto* button = new ShellButton(QString(), symbol, look, parent);
    button->setFixedSize(side, side);
    return button;
}

// A date row: weekday, day title, and the day's count when the day is loaded.
ShellButton* dateRow(
    const QString& weekday, const QString& title, const QString& count, bool selected, QWidget* parent)
{
    auto* button = new ShellButton(QString(), QString(), rowLook(selected, 38), parent);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    line->setSpacing(AppSpacing::x3);
    const QColor color = selected ? AppColor::textPrimary() : AppColor::textMuted();
    for (QLabel* l : { DrawerPainting::label(weekday, AppUIFontSize::body, QFont::Normal, color, button),
             DrawerPainting::label(title, AppUIFontSize::body, QFont::Normal, color, button) }) {
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (l->text() == weekday)
            l->setFixedWidth(32);
        line->addWidget(l);
    }
    line->addStretch(1);
    if (!count.isEmpty()) {
        // The stack's spacing on both sides of the flexible space: Qt puts none beside a spacer.
        line->addSpacing(AppSpacing::x3);
        QLabel* c = DrawerPainting::label(
            count, AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), button);
        c->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal, true));
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(c);
    }
    button->setAccessibleName(weekday + QLatin1Char(' ') + title);
    return button;
}

class Workbench : public OutlinedBox {
public:
    explicit Workbench(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::large, AppColor::workbench(), AppColor::border(), parent)
    {
    }
};

} // namespace

ThoughtsExpandedView::ThoughtsExpandedView(ThoughtsStore& thoughts, const StoreContext& context, const QDateTime& fallbackDate, QWidget* parent)
    : QWidget(parent)
    , m_thoughts(thoughts)
    , m_context(context)
    , m_fallbackDate(fallbackDate)
{
    setObjectName(QStringLiteral("thoughts-expanded"));
    setMinimumSize(ThoughtsExpandedLayout::minimumWidth, ThoughtsExpandedLayout::minimumHeight);
    const Calendar calendar = m_context.calendar();
    QDateTime reference = fallbackDate;
    if (const auto& key = m_thoughts.thoughtsPresentationState().selectedDateKey) {
        if (const auto date = ThoughtsDatePresentation::date(*key, calendar))
            reference = *date;
    }
    m_weekStart = ThoughtsWeekPresentation::weekStart(reference, calendar);

    auto* frame = new Workbench(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto* header = new QWidget(frame);
    header->setFixedHeight(64);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(
        QStringLiteral("background: %1; border-top-left-radius: 12px; border-top-right-radius: 12px;")
            .arg(AppColor::panel().name()));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppSpacing::x6, 0, AppSpacing::x6, 0);
    headerRow->addWidget(DrawerPainting::label(
        QStringLiteral("思绪"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), header));
    headerRow->addStretch(1);
    // The header bar's content colour.
    auto* closeButton = symbolButton(QStringLiteral("xmark"), AppColor::textPrimary(), 44, header);
    closeButton->setToolTip(QStringLiteral("关闭"));
    closeButton->setAccessibleName(QStringLiteral("关闭"));
    closeButton->setObjectName(QStringLiteral("thoughts-expanded-close"));
    connect(closeButton, &QAbstractButton::clicked, this, &ThoughtsExpandedView::close);
    headerRow->addWidget(closeButton);
    column->addWidget(header);
    column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), frame));

    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    auto* rail = new QWidget(frame);
    rail->setFixedWidth(244);
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setObjectName(QStringLiteral("thoughts-rail"));
    // Scoped to the rail itself: a bare rule would paint the panel behind every label in it,
    // punching holes in a selected row's fill.
    rail->setStyleSheet(QStringLiteral("QWidget#thoughts-rail { background: %1; border-bottom-left-radius: 12px; }")
                            .arg(AppColor::panel().name()));
    auto* railColumn = new QVBoxLayout(rail);
    railColumn->setContentsMargins(0, 0, 0, 0);
    railColumn->setSpacing(0);
    auto* allBox = new QVBoxLayout;
    allBox->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
    m_allDays = new ShellButton(QString(), QString(), rowLook(true, 40), rail);
    m_allDays->setObjectName(QStringLiteral("thoughts-all-days"));
    auto* allLine = new QHBoxLayout(m_allDays);
    allLine->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    QLabel* allTitle = DrawerPainting::label(
        QStringLiteral("全部"), AppUIFontSize::body, QFont::Medium, AppColor::textPrimary(), m_allDays);
    allTitle->setAttribute(Qt::WA_TransparentForMouseEvents);
    allTitle->setObjectName(QStringLiteral("allTitle"));
    allLine->addWidget(allTitle);
    allLine->addStretch(1);
    m_total = DrawerPainting::label(
        QStringLiteral("0"), AppUIFontSize::caption, QFont::Normal, AppColor::textPrimary(), m_allDays);
    m_total->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal, true));
    m_total->setAttribute(Qt::WA_TransparentForMouseEvents);
    allLine->addWidget(m_total);
    connect(m_allDays, &QAbstractButton::clicked, this, &ThoughtsExpandedView::selectAllDays);
    allBox->addWidget(m_allDays);
    railColumn->addLayout(allBox);
    railColumn->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), rail));
    auto* weekBar = new QHBoxLayout;
    weekBar->setContentsMargins(AppSpacing::x2, 6, AppSpacing::x2, 6);
    weekBar->setSpacing(AppSpacing::x1);
    auto* previous = symbolButton(QStringLiteral("chevron.left"), AppColor::textMuted(), 32, rail);
    previous->setToolTip(QStringLiteral("上一周"));
    previous->setAccessibleName(QStringLiteral("上一周"));
    auto* next = symbolButton(QStringLiteral("chevron.right"), AppColor::textMuted(), 32, rail);
    next->setToolTip(QStringLiteral("下一周"));
    next->setAccessibleName(QStringLiteral("下一周"));
    m_weekTitle = DrawerPainting::label(
        QString(), AppUIFontSize::caption, QFont::Medium, AppColor::textSecondary(), rail);
    m_weekTitle->setAlignment(Qt::AlignCenter);
    weekBar->addWidget(previous);
    weekBar->addWidget(m_weekTitle, 1);
    weekBar->addWidget(next);
    connect(previous, &QAbstractButton::clicked, this, [this] { pageWeeks(-1); });
    connect(next, &QAbstractButton::clicked, this, [this] { pageWeeks(1); });
    railColumn->addLayout(weekBar);
    // The week's dates scroll in their own area, with indicators, below the week bar.
    auto* datesBox = new QWidget;
    m_railDates = new QVBoxLayout(datesBox);
    m_railDates->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, AppSpacing::x3);
    m_railDates->setSpacing(AppSpacing::x1);
    QScrollArea* datesScroll = DrawerPainting::scrollArea(rail, true);
    datesScroll->setObjectName(QStringLiteral("thoughts-rail-dates"));
    DrawerPainting::setScrollContent(datesScroll, datesBox);
    railColumn->addWidget(datesScroll, 1);
    body->addWidget(rail);
    auto* divider = new QWidget(frame);
    divider->setFixedWidth(1);
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppColor::borderSoft().name(QColor::HexArgb)));
    body->addWidget(divider);
    m_reading = DrawerPainting::scrollArea(frame, true);
    m_reading->setWidgetResizable(true);
    body->addWidget(m_reading, 1);
    connect(m_reading->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= m_reading->verticalScrollBar()->maximum() - m_reading->viewport()->height())
            appendDays(initialRows);
    });
    column->addLayout(body, 1);

    // Counts follow every save; the rows keep their own text while they are on screen.
    connect(&m_thoughts, &ThoughtsStore::thoughtsRevisionChanged, this, [this] { rebuildRail(loadDays()); });
    const auto days = loadDays();
    rebuildRail(days);
    rebuildReading(days);
}

ThoughtsExpandedView::~ThoughtsExpandedView() = default;

QSize ThoughtsExpandedView::sizeHint() const
{
    return { ThoughtsExpandedLayout::idealWidth, ThoughtsExpandedLayout::idealHeight };
}

ThoughtsExpandedView* ThoughtsExpandedView::present(
    ThoughtsStore& thoughts, const StoreContext& context, QWidget* anchor, const QDateTime& fallbackDate)
{
    if (!anchor)
        return nullptr;
    if (QWidget* window = anchor->window()) {
        if (auto* existing = window->findChild<ThoughtsExpandedView*>())
            return existing;
    }
    auto* view = new ThoughtsExpandedView(thoughts, context, fallbackDate);
    WindowSheetHost::Options options;
    options.drawsCard = false;
    options.dismissOnEscape = false; // the view closes on Escape itself, after the rows commit
    if (WindowSheetHost* host = WindowSheetHost::present(anchor, view, options)) {
        QObject::connect(host, &WindowSheetHost::closed, &thoughts, [&thoughts] {
            auto state = thoughts.thoughtsPresentationState();
            state.isExpanded = false;
            thoughts.setThoughtsPresentationState(state);
        });
    }
    return view;
}

void ThoughtsExpandedView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

std::vector<ThoughtEditorRow*> ThoughtsExpandedView::rows() const
{
    std::vector<ThoughtEditorRow*> result;
    if (m_readingContent) {
        for (auto* row : m_readingContent->findChildren<ThoughtEditorRow*>())
            result.push_back(row);
    }
    return result;
}

void ThoughtsExpandedView::commitRows()
{
    for (ThoughtEditorRow* row : rows())
        row->commit();
}

void ThoughtsExpandedView::pageWeeks(int offset)
{
    const QDateTime moved = m_context.calendar().addingDays(7 * offset, m_weekStart);
    if (!moved.isValid())
        return;
    m_weekStart = moved;
    rebuildRail(loadDays());
}

void ThoughtsExpandedView::selectAllDays()
{
    commitRows();
    auto state = m_thoughts.thoughtsPresentationState();
    state.selectedDateKey.reset();
    m_thoughts.setThoughtsPresentationState(state);
    const auto days = loadDays();
    rebuildRail(days);
    rebuildReading(days);
}

void ThoughtsExpandedView::selectDay(const QDateTime& date)
{
    commitRows();
    auto state = m_thoughts.thoughtsPresentationState();
    state.selectedDateKey = ActionFeedbackCalendar::dayKey(date, m_context.calendar());
    m_thoughts.setThoughtsPresentationState(state);
    const auto days = loadDays();
    rebuildRail(days);
    rebuildReading(days);
}

void ThoughtsExpandedView::close()
{
    if (m_closing)
        return;
    m_closing = true;
    commitRows();
    auto state = m_thoughts.thoughtsPresentationState();
    state.isExpanded = false;
    m_thoughts.setThoughtsPresentationState(state);
    if (WindowSheetHost::hostFor(this))
        WindowSheetHost::dismiss(this);
    else
        hide();
}

std::vector<ThoughtDay> ThoughtsExpandedView::loadDays() const
{
    return m_thoughts.recentThoughtDays(ThoughtsPresentationState::expandedDayLimit, m_context.calendar());
}

void ThoughtsExpandedView::rebuildRail(const std::vector<ThoughtDay>& days)
{
    const Calendar calendar = m_context.calendar();
    const auto& selected = m_thoughts.thoughtsPresentationState().selectedDateKey;
    std::size_t total = 0;
    for (const auto& d : days)
        total += d.items.size();
    m_total->setText(QString::number(static_cast<qulonglong>(total)));
    m_allDays->setAccessibleName(QStringLiteral("全部，") + ThoughtsPanelPresentation::countText(total));
    m_allDays->setLook(rowLook(!selected, 40));
    const QColor allColor = selected ? AppColor::textMuted() : AppColor::textPrimary();
    for (QLabel* l : m_allDays->findChildren<QLabel*>())
        DrawerPainting::setLabelColor(l, allColor);
    m_weekTitle->setText(ThoughtsWeekPresentation::rangeTitle(m_weekStart, calendar));
    while (QLayoutItem* item = m_railDates->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const QDateTime& date : ThoughtsWeekPresentation::dates(m_weekStart, calendar)) {
        const QString key = ActionFeedbackCalendar::dayKey(date, calendar);
        QString count;
        for (const auto& d : days) {
            if (d.localDateKey == key) {
                count = QString::number(static_cast<qulonglong>(d.items.size()));
                break;
            }
        }
        auto* row = dateRow(ThoughtsDatePresentation::weekdayTitle(date, calendar),
            ThoughtsDatePresentation::title(key), count, selected == key, this);
        if (!count.isEmpty())
            row->setAccessibleDescription(count + QStringLiteral(" 条"));
        row->setObjectName(QStringLiteral("thoughts-date-") + key);
        KeyboardKeeper::markItemPart(row, key, QStringLiteral("date"), KeyboardKeeper::Part::keeps);
        connect(row, &QAbstractButton::clicked, this, [this, date] { selectDay(date); });
        m_railDates->addWidget(row);
    }
    m_railDates->addStretch(1);
}

void ThoughtsExpandedView::rebuildReading(const std::vector<ThoughtDay>& days)
{
    const Calendar calendar = m_context.calendar();
    const auto& selected = m_thoughts.thoughtsPresentationState().selectedDateKey;
    std::vector<ThoughtDay> shown;
    if (selected) {
        const auto found = std::find_if(
            days.begin(), days.end(), [&](const ThoughtDay& d) { return d.localDateKey == *selected; });
        if (found != days.end())
            shown.push_back(*found);
        else
            shown.push_back(m_thoughts.thoughtDay(
                ThoughtsDatePresentation::date(*selected, calendar).value_or(m_fallbackDate), calendar));
    } else {
        shown = days;
    }
    auto* content = new QWidget;
    content->setStyleSheet(ThoughtEditorRow::editorStyleSheet());
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppSpacing::x8, AppSpacing::x8, AppSpacing::x8, AppSpacing::x8);
    column->setSpacing(0);
    if (shown.empty()) {
        column->addWidget(DrawerPainting::label(QStringLiteral("还没有写下的思绪"), AppUIFontSize::body,
            QFont::Normal, AppColor::textFaint(), content));
    }
    m_pendingDays = std::move(shown);
    m_nextDay = 0;
    m_showsDividers = !selected;
    m_readingColumn = column;
    column->addStretch(1);
    content->setMaximumWidth(980 + 2 * AppSpacing::x8);
    DrawerPainting::setScrollContent(m_reading, content);
    m_readingContent = content;
    appendDays(initialRows);
}

void ThoughtsExpandedView::appendDays(int rowBudget)
{
    // Days are built as they come into view: a year of thoughts opens with its first rows.
    int built = 0;
    while (m_nextDay < m_pendingDays.size() && built < rowBudget) {
        const ThoughtDay& day = m_pendingDays[m_nextDay];
        QWidget* content = m_readingContent;
        const int at = m_readingColumn->count() - 1; // before the closing stretch
        auto* section = new QWidget(content);
        auto* column = new QVBoxLayout(section);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QLabel* title = DrawerPainting::label(ThoughtsDatePresentation::title(day.localDateKey),
            AppFontSize::xl, QFont::DemiBold, AppColor::textPrimary(), section);
        title->setContentsMargins(0, 0, 0, AppSpacing::x5);
        column->addWidget(title);
        if (day.items.empty()) {
            QLabel* none = DrawerPainting::label(QStringLiteral("这天没有写下内容"), AppUIFontSize::body,
                QFont::Normal, AppColor::textFaint(), section);
            LabelInsets::set(none, QMargins(0, 0, 0, AppSpacing::x8));
            column->addWidget(none);
        }
        for (const auto& item : day.items)
            column->addWidget(new ThoughtEditorRow(m_thoughts, item, section));
        built += static_cast<int>(day.items.size()) + 1;
        ++m_nextDay;
        if (m_showsDividers && m_nextDay < m_pendingDays.size()) {
            column->addSpacing(AppSpacing::x8);
            column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), section));
            column->addSpacing(AppSpacing::x8);
        }
        m_readingColumn->insertWidget(at, section);
    }
}
