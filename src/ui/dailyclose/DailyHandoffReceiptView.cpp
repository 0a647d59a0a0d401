#include "ui/dailyclose/DailyHandoffReceiptView.h"

#include "ui/controls/EdgeLine.h"
#include "ui/controls/LayoutTabOrder.h"

#include "app/dailyclose/DailyHandoffReceiptPresentation.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "app/dailyclose/DailyCloseStore.h"
#include "core/DefaultTodayData.h"
#include "ui/dailyclose/DailyHandoffControls.h"
#include "ui/dailyclose/DailyReviewFactsView.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int factsMaximumWidth = 700;

QLabel* text(const QString& value, int size, QFont::Weight weight, const QColor& color, QWidget* parent, bool wraps = false)
{
    QLabel* label = DrawerPainting::label(value, size, weight, color, parent);
    label->setWordWrap(wraps);
    if (wraps)
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    return label;
}

QLabel* symbol(const QString& name, const QColor& color, int side, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcons::symbol(name, color, side, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(side, side);
    return label;
}

class Bar : public QWidget {
public:
    Bar(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedWidth(4);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::roundedRect(painter, QRectF(rect()), 2, m_color);
    }

private:
    QColor m_color;
};

QWidget* savedText(const QString& title, const QString& value, QWidget* parent)
{
    auto* block = new QWidget(parent);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    column->addWidget(text(title, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), block));
    auto* frame = new QWidget(block);
    frame->setMinimumHeight(72);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
    QLabel* valueLabel = text(value, AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), frame, true);
    valueLabel->setObjectName(QStringLiteral("savedTextValue"));
    inner->addWidget(valueLabel);
    inner->addStretch();
    column->addWidget(frame);
    return block;
}

QWidget* emptyLine(const QString& message, QWidget* parent)
{
    auto* line = new EdgeLine(false, parent);
    line->setObjectName(QStringLiteral("unavailableTodo"));
    line->setMinimumHeight(48);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text(message, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), line));
    return line;
}

QWidget* savedTodo(const DailyHandoffReceiptPresentation::Card& card, QWidget* parent)
{
    if (!card.isAvailable)
        return emptyLine(QStringLiteral("这个 Todo 已不可用"), parent);
    const QColor color = AppColor::projectColor(card.projectToken);
    auto* surface = new DailyHandoffSurface(AppColor::raisedSurface(), {}, true, parent);
    surface->setObjectName(card.isCore ? QStringLiteral("coreTodoCard") : QStringLiteral("taskTodoCard"));
    surface->setFixedHeight(card.isCore ? 84 : 70);
    auto* row = new QHBoxLayout(surface);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    row->addWidget(new Bar(color, surface));
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addStretch();
    auto* title = DrawerPainting::oneLineLabel(card.title, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), surface);
    title->setFixedHeight(title->fontMetrics().height());
    title->setObjectName(QStringLiteral("savedTodoTitle"));
    column->addWidget(title);
    auto* meta = new QHBoxLayout;
    meta->setSpacing(7);
    meta->addWidget(new DailyHandoffDot(color, 6, surface), 0, Qt::AlignVCenter);
    for (const QString& part : { card.projectName, QStringLiteral("·"), card.roleText })
        meta->addWidget(text(part, AppUIFontSize::caption, QFont::Normal, AppColor::textMuted(), surface));
    meta->addStretch();
    column->addLayout(meta);
    column->addStretch();
    row->addLayout(column, 1);
    // The flexible space closing the row keeps the row's spacing before it.
    row->addSpacing(14);
    return surface;
}

QWidget* iconRow(const QString& symbolName, const QString& message, int size, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x2);
    QLabel* label = text(message, size, QFont::Normal, AppColor::textMuted(), widget, true);
    // The symbol centred on the text's first line, whatever height the row gives the label.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel* mark = symbol(symbolName, AppColor::textMuted(), size, widget);
    // The height of one line as the label lays it out (a fallback font's line may be taller).
    mark->setFixedHeight(std::max(size, label->heightForWidth(QWIDGETSIZE_MAX)));
    mark->setAlignment(Qt::AlignCenter);
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return widget;
}

} // namespace

DailyHandoffReceiptView::DailyHandoffReceiptView(AppStore& store, std::function<void()> onReopen, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onReopen(std::move(onReopen))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&store.dailyClose(), &DailyCloseStore::currentDailyReviewChanged, this, &DailyHandoffReceiptView::rebuildArtifact);
    connect(&store.dayPlan(), &DayPlanStore::actionTodosChanged, this, &DailyHandoffReceiptView::rebuildArtifact);
    connect(&store.projects(), &ProjectsStore::directionChanged, this, &DailyHandoffReceiptView::rebuildArtifact);
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, &DailyHandoffReceiptView::rebuildArtifact);
}

void DailyHandoffReceiptView::rebuild()
{
    const auto& review = m_store.dailyClose().currentDailyReview();
    if (m_page)
        m_page->deleteLater();
    m_page = nullptr;
    m_artifact = nullptr;
    if (!review) {
        update();
        return;
    }
    m_page = new QWidget(this);
    layout()->addWidget(m_page);
    auto* column = new QVBoxLayout(m_page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new DailyReviewHeader(QStringLiteral("今天已收好"), QString(), nullptr,
        [this] { m_store.dailyClose().closeDailyHandoffReceipt(); }, m_page);
    column->addWidget(m_header);

    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    m_gutter = new QWidget(m_page);
    row->addWidget(m_gutter);

    QScrollArea* report = DrawerPainting::scrollArea(m_page, false);
    auto* reportContent = new QWidget(report);
    m_reportRow = new QHBoxLayout(reportContent);
    auto* facts = new DailyReviewFactsView(m_store, reportContent);
    facts->setMaximumWidth(factsMaximumWidth);
    facts->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Centred by its side insets (applyWidths): the whole width up to 700 px.
    m_reportRow->addWidget(facts, 1, Qt::AlignTop);
    DrawerPainting::setScrollContent(report, reportContent);
    row->addWidget(report, 1);

    QWidget* divider = DrawerPainting::hairline(AppColor::borderSoft(), m_page);
    divider->setMinimumHeight(0);
    divider->setMaximumHeight(QWIDGETSIZE_MAX);
    divider->setFixedWidth(1);
    row->addWidget(divider);

    m_column = DrawerPainting::scrollArea(m_page, false);
    m_column->setObjectName(QStringLiteral("receiptColumn"));
    row->addWidget(m_column);
    column->addLayout(row, 1);
    rebuildArtifact();
    applyWidths();
}

void DailyHandoffReceiptView::rebuildArtifact()
{
    const auto& review = m_store.dailyClose().currentDailyReview();
    if (!review != !m_page) {
        rebuild();
        return;
    }
    if (!review)
        return;
    namespace P = DailyHandoffReceiptPresentation;
    const QString saved = DefaultTodayData::timeString(review->lastCompletedAt, m_store.calendar());
    m_header->setDetail(P::headerDetail(m_store.timeline().todayFlow().summary.dateTitle, saved));

    auto* content = new QWidget(m_column);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x6, AppSpacing::x5, AppSpacing::x6);
    column->setSpacing(AppSpacing::x6);

    auto* head = new QHBoxLayout;
    head->setSpacing(AppSpacing::x3);
    auto* badge = new DailyHandoffDot(AppColor::tint2(), 30, content);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    badgeLayout->addWidget(symbol(QStringLiteral("checkmark"), AppColor::projectTeal(), 13, badge), 0, Qt::AlignCenter);
    head->addWidget(badge, 0, Qt::AlignTop);
    auto* headTexts = new QVBoxLayout;
    headTexts->setSpacing(AppSpacing::x1);
    headTexts->addWidget(text(QStringLiteral("今天已收好"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), content));
    headTexts->addWidget(text(saved + QStringLiteral(" 保存"), AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), content));
    head->addLayout(headTexts, 1);
    column->addLayout(head);

    if (const auto progress = P::progressText(review->progressDecision))
        column->addWidget(savedText(QStringLiteral("你留下的"), *progress, content));
    if (const auto signal = P::signalText(review->signalText))
        column->addWidget(savedText(QStringLiteral("值得记住的"), *signal, content));

    auto* tomorrow = new EdgeLine(true, content);
    auto* tomorrowColumn = new QVBoxLayout(tomorrow);
    tomorrowColumn->setContentsMargins(0, AppSpacing::x2, 0, 0);
    tomorrowColumn->setSpacing(AppSpacing::x4);
    if (P::hasTomorrowItems(*review)) {
        auto* section = new QVBoxLayout;
        section->setSpacing(AppSpacing::x2);
        section->addWidget(text(QStringLiteral("明天继续"), AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), tomorrow));
        auto* cards = new QVBoxLayout;
        cards->setSpacing(10);
        for (const auto& card : P::cards(*review, m_store.dayPlan().actionTodos(), m_store.projects().direction().directions))
            cards->addWidget(savedTodo(card, tomorrow));
        section->addLayout(cards);
        tomorrowColumn->addLayout(section);
    }
    QWidget* footnote = iconRow(QStringLiteral("calendar.badge.checkmark"), P::footnote(*review), AppUIFontSize::micro, tomorrow);
    footnote->setObjectName(QStringLiteral("tomorrowFootnote"));
    tomorrowColumn->addWidget(footnote);
    column->addWidget(tomorrow);

    if (m_store.dailyClose().hasNewActivityAfterCurrentReview(m_store.now(), m_store.calendar())) {
        auto* notice = new DailyHandoffSurface(AppColor::tint2(), {}, false, content);
        notice->setObjectName(QStringLiteral("newActivityNotice"));
        auto* noticeRow = new QHBoxLayout(notice);
        noticeRow->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
        noticeRow->addWidget(iconRow(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("保存后还有新的活动记录。"),
            AppUIFontSize::meta, notice));
        column->addWidget(notice);
    }

    auto* reopenRow = new QHBoxLayout;
    reopenRow->addStretch();
    auto* reopen = new DailyHandoffGhostButton(QStringLiteral("继续补充"), QStringLiteral("pencil"), content);
    reopen->setObjectName(QStringLiteral("reopenDailyHandoff"));
    connect(reopen, &QAbstractButton::clicked, this, [this] {
        if (m_onReopen)
            m_onReopen();
        else
            m_store.dailyClose().reopenDailyHandoff(m_store.now(), m_store.calendar());
    });
    reopenRow->addWidget(reopen);
    column->addLayout(reopenRow);
    column->addStretch();

    // Taken out first: the old content may hold the button whose click got here.
    if (QWidget* old = m_column->takeWidget())
        old->deleteLater();
    DrawerPainting::setScrollContent(m_column, content);
    // Made after the window's other widgets: reached from the column, not at the window's end.
    LayoutTabOrder::follow(m_column, LayoutTabOrder::widgets(column));
    m_artifact = content;
}

void DailyHandoffReceiptView::applyWidths()
{
    if (!m_page)
        return;
    const int gutter = qRound(DailyHandoffReceiptPresentation::gutterWidth(width()));
    const int column = DailyHandoffReceiptPresentation::columnWidth(width());
    m_gutter->setFixedWidth(gutter);
    m_column->setFixedWidth(column);
    // The report area is what the gutter, the divider and the column leave.
    const int area = width() - gutter - 1 - column;
    const int side = std::max(AppSpacing::x6, (area - factsMaximumWidth) / 2);
    m_reportRow->setContentsMargins(side, AppSpacing::x8, std::max(AppSpacing::x6, area - factsMaximumWidth - side), 96);
}

void DailyHandoffReceiptView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyWidths();
}

void DailyHandoffReceiptView::paintEvent(QPaintEvent*)
{
    if (!m_store.dailyClose().currentDailyReview())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::workbench());
}
