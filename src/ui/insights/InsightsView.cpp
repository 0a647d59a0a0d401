#include "ui/controls/AppCalendar.h"
#include "ui/controls/SpacedPlainText.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/insights/InsightsView.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/style/AppEasing.h"

#include "app/store/AppStore.h"
#include "app/timeline/ZedeRiviPresentationClock.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/insights/InsightControls.h"
#include "ui/insights/InsightsPresentation.h"
#include "ui/insights/InsightsSections.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppUIFontSize.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using namespace InsightControls;
namespace P = InsightsPresentation;

// A surface that paints one colour, with an optional 1 px line on one edge.
class Surface : public QWidget {
public:
    Surface(const QColor& fill, Qt::Edge line, const QColor& lineColor, QWidget* parent)
        : QWidget(parent)
        , m_fill(fill)
        , m_line(line)
        , m_lineColor(lineColor)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
        if (!m_lineColor.isValid())
            return;
        switch (m_line) {
        case Qt::BottomEdge:
            painter.fillRect(QRect(0, height() - 1, width(), 1), m_lineColor);
            break;
        case Qt::TopEdge:
            painter.fillRect(QRect(0, 0, width(), 1), m_lineColor);
            break;
        case Qt::LeftEdge:
            painter.fillRect(QRect(0, 0, 1, height()), m_lineColor);
            break;
        case Qt::RightEdge:
            painter.fillRect(QRect(width() - 1, 0, 1, height()), m_lineColor);
            break;
        }
    }

private:
    QColor m_fill;
    Qt::Edge m_line;
    QColor m_lineColor;
};

// The two segments of the range switch.
class Segment : public QAbstractButton {
public:
    Segment(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setAccessibleName(title);
        PaintedAccessibility::setExclusiveChoice(this);
        setFocusPolicy(Qt::StrongFocus);
        setFont(DrawerPainting::font(12, QFont::Medium));
        setFixedHeight(26);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked())
            DrawerPainting::roundedRect(painter, QRectF(rect()).adjusted(2, 2, -2, -2), 4, AppColor::controlSelected());
        FocusRing::paint(painter, this, QRectF(rect()), 5);
        painter.setPen(isChecked() ? AppColor::textPrimary() : AppColor::textMuted());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The calendar's popover: a rounded panel whose arrow points at the date button, from
// below the panel when it stands above the button, from above it when it stands below.
class CalendarPopover : public QWidget {
public:
    static constexpr int arrow = 7;
    explicit CalendarPopover(QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("insightCalendarPopup"));
        // Only the rounded body and its arrow are painted.
        setAttribute(Qt::WA_TranslucentBackground);
        new QVBoxLayout(this);
        setArrowOnTop(false);
    }
    void setArrowOnTop(bool onTop)
    {
        m_arrowOnTop = onTop;
        layout()->setContentsMargins(12, 12 + (onTop ? arrow : 0), 12, 12 + (onTop ? 0 : arrow));
        reshape();
        update();
    }
    bool arrowOnTop() const { return m_arrowOnTop; }
    void setArrowX(qreal x)
    {
        m_arrowX = x;
        reshape();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::arrowPopover(painter, rect(), arrow, tip(), m_arrowOnTop, AppColor::raisedSurface());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        reshape();
    }

private:
    qreal tip() const
    {
        const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        return std::clamp<qreal>(
            m_arrowX, body.left() + AppRadius::medium + arrow, body.right() - AppRadius::medium - arrow);
    }
    void reshape()
    {
        DesktopCompositing::shapeWhereNotBlended(this, DrawerPainting::arrowPopoverPath(rect(), arrow, tip(), m_arrowOnTop));
    }

    bool m_arrowOnTop = false;
    qreal m_arrowX = 0;
};

SymbolButton::Look stepLook()
{
    SymbolButton::Look look;
    look.content = AppColor::textSecondary();
    look.disabledContent = AppColor::textFaint();
    // Borderless: the button is its symbol, at the default size (the system font's).
    look.symbolSize = AppUIFontSize::body;
    look.height = look.symbolSize;
    look.radius = 3;
    return look;
}

SymbolButton::Look dateLook()
{
    SymbolButton::Look look;
    look.content = AppColor::textSecondary();
    look.fill = AppColor::controlTrack();
    look.stroke = AppColor::border();
    look.radius = 6;
    look.height = 28;
    look.horizontalInset = 9;
    look.spacing = 6;
    look.symbolSize = 12; // the label's font size
    look.truncates = true;
    return look;
}

SymbolButton::Look toggleLook(bool open)
{
    const auto colours = P::aiToggleLook(open);
    SymbolButton::Look look;
    look.content = colours.text;
    look.fill = colours.fill;
    look.stroke = colours.stroke;
    look.radius = 6;
    look.height = 30;
    look.horizontalInset = 10;
    look.spacing = 7;
    look.symbolSize = 12; // the label's font size
    return look;
}

SymbolButton::Look sendLook()
{
    SymbolButton::Look look;
    look.content = AppColor::onAction();
    look.fill = AppColor::action();
    look.disabledContent = AppColor::textFaint();
    look.disabledFill = AppColor::controlTrack();
    look.radius = 5;
    look.height = 28;
    look.minimumWidth = 28;
    look.symbolSize = 12;
    return look;
}

std::vector<QUuid> sessionIDs(const TodayZedeRiviViewState& flow)
{
    std::vector<QUuid> ids;
    for (const auto& s : flow.focusSessions)
        ids.push_back(s.id());
    return ids;
}

QDate localDate(const QDateTime& moment, const Calendar& calendar)
{
    const Calendar::Fields f = calendar.fields(moment);
    return QDate(f.year, f.month, f.day);
}

} // namespace

InsightsView::InsightsView(AppStore& store, Options options, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("insightsPage"));
    setAccessibleName(QStringLiteral("洞察"));
    auto clients = options.clients;
    if (!clients)
        clients = [&store] { return OnlineInsightAnswerClients::standard(store.settings().settings().ai.insight); };
    m_session = std::make_unique<InsightAskSession>(std::move(clients),
        options.identifiers ? options.identifiers : IdentifierSource(randomIdentifier),
        options.context.value_or(InsightAskSession::systemContext()));

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(buildTopBar());
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_scroll = DrawerPainting::scrollArea(this, true);
    m_scroll->setObjectName(QStringLiteral("insightScroll"));
    // The sections lie on the panel colour, not on the window's darker background.
    for (QWidget* surface : { static_cast<QWidget*>(this), m_scroll->viewport() }) {
        QPalette palette = surface->palette();
        palette.setColor(QPalette::Window, AppColor::panel());
        surface->setPalette(palette);
        surface->setAutoFillBackground(true);
    }
    body->addWidget(m_scroll, 1);
    body->addWidget(buildDrawer());
    page->addLayout(body, 1);

    m_refresh.setSingleShot(true);
    m_refresh.setInterval(P::refreshDelayMs);
    connect(&m_refresh, &QTimer::timeout, this, &InsightsView::refreshCurrentRangeIfNeeded);
    m_seenBlocks = store.timeline().todayFlow().blocks;
    m_seenSessions = sessionIDs(store.timeline().todayFlow());
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, &InsightsView::timelineChanged);
    // Between redrafts the open block grows only with the time flow's present moment (and no
    // redraft runs while this page is in front), so today's range follows that moment too.
    connect(&store.timeline().zedeRiviPresentationClock(), &ZedeRiviPresentationClock::nowChanged, this, [this] {
        if (P::presentMomentOutgrew(m_store.insights().insightRangeSnapshot().selection,
                m_store.timeline().zedeRiviPresentationClock().now()))
            m_refresh.start();
    });
    connect(&store.insights(), &InsightsStore::insightRangeSnapshotChanged, this, &InsightsView::render);
    connect(&store.insights(), &InsightsStore::insightRangeLoadErrorChanged, this, &InsightsView::render);
    connect(&store.projects(), &ProjectsStore::directionChanged, this, &InsightsView::render);
    connect(m_session.get(), &InsightAskSession::changed, this, [this] { renderDrawer(projection()); });

    // A fresh page reloads the range the store holds, read at this moment: after a day change
    // "today" is the new day.
    store.insights().loadInsightsRange(currentSelection());
    render();
}

InsightsView::~InsightsView() = default;

QString InsightsView::askText() const { return m_askField->text(); }

InsightProjection InsightsView::projection() const
{
    return InsightProjection::make(m_store.insights().insightRangeSnapshot(), m_store.projects().direction(), m_store.calendar());
}

QWidget* InsightsView::buildTopBar()
{
    QColor fill = AppColor::panel();
    fill.setAlphaF(0.96);
    auto* bar = new Surface(fill, Qt::BottomEdge, AppColor::border(), this);
    bar->setObjectName(QStringLiteral("insightsTopBar"));
    bar->setFixedHeight(72);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(28, 0, 28, 0);
    row->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(5);
    // The two lines stand together, centred in the bar, rather than spread over its height.
    titles->addStretch(1);
    auto* title = InsightControls::text(QStringLiteral("洞察"), 18, QFont::DemiBold, AppColor::textPrimary(), bar);
    title->setObjectName(QStringLiteral("insightsTitle"));
    titles->addWidget(title);
    auto* subtitle
        = InsightControls::text(QStringLiteral("这些时间说明了什么"), 12, QFont::Normal, AppColor::textMuted(), bar);
    subtitle->setObjectName(QStringLiteral("insightsSubtitle"));
    titles->addWidget(subtitle);
    titles->addStretch(1);
    row->addLayout(titles);
    row->addStretch(1);
    // The row's 16 on both sides of a spacer of at least 16 (a spacer takes none of its own).
    row->addSpacing(16 + 16);

    auto* kinds = new Surface(AppColor::controlTrack(), Qt::BottomEdge, QColor(), bar);
    kinds->setAccessibleName(QStringLiteral("范围"));
    kinds->setFixedSize(P::rangeSwitchWidth, 30);
    auto* kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(2, 2, 2, 2);
    kindRow->setSpacing(0);
    m_kinds = new QButtonGroup(this);
    m_kinds->setExclusive(true);
    for (const InsightRange kind : { InsightRange::day, InsightRange::week }) {
        auto* segment = new Segment(Json::enumName(kind), kinds);
        segment->setObjectName(kind == InsightRange::day ? QStringLiteral("insightDay") : QStringLiteral("insightWeek"));
        m_kinds->addButton(segment, static_cast<int>(kind));
        kindRow->addWidget(segment, 1);
    }
    connect(m_kinds, &QButtonGroup::idClicked, this, [this](int id) { selectRangeKind(static_cast<InsightRange>(id)); });
    row->addWidget(kinds);

    auto* steps = new QHBoxLayout;
    steps->setSpacing(4);
    m_previous = new SymbolButton(QStringLiteral("chevron.left"), {}, stepLook(), bar);
    m_previous->setObjectName(QStringLiteral("insightPrevious"));
    m_next = new SymbolButton(QStringLiteral("chevron.right"), {}, stepLook(), bar);
    m_next->setObjectName(QStringLiteral("insightNext"));
    connect(m_previous, &QAbstractButton::clicked, this, [this] { moveRange(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { moveRange(1); });
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    row->addLayout(steps);

    m_dateButton = new SymbolButton(QStringLiteral("calendar"), {}, dateLook(), bar);
    m_dateButton->setObjectName(QStringLiteral("insightDate"));
    m_dateButton->setToolTip(QStringLiteral("选择日期"));
    connect(m_dateButton, &QAbstractButton::clicked, this, [this] {
        if (m_calendarPopup && m_calendarPopup->isVisible())
            m_calendarPopup->hide();
        else
            showCalendar();
    });
    row->addWidget(m_dateButton);

    m_aiToggle = new SymbolButton(QStringLiteral("sparkles"), QStringLiteral("AI 洞察"), toggleLook(false), bar);
    m_aiToggle->setObjectName(QStringLiteral("insightAIToggle"));
    connect(m_aiToggle, &QAbstractButton::clicked, this, &InsightsView::toggleDrawer);
    row->addWidget(m_aiToggle);
    return bar;
}

QWidget* InsightsView::buildDrawer()
{
    m_drawerSlot = new QWidget(this);
    m_drawerSlot->setFixedWidth(0);
    auto* slot = new QHBoxLayout(m_drawerSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    auto* drawer = new Surface(AppColor::raisedSurface(), Qt::LeftEdge, QColor(), m_drawerSlot);
    m_drawer = drawer;
    drawer->setObjectName(QStringLiteral("insightDrawer"));
    drawer->setAccessibleName(QStringLiteral("AI 洞察"));
    drawer->setFixedWidth(P::drawerWidth);
    slot->addWidget(drawer, 0, Qt::AlignRight);
    auto* column = new QVBoxLayout(drawer);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new Surface(AppColor::raisedSurface(), Qt::BottomEdge, AppColor::borderSoft(), drawer);
    header->setFixedHeight(64);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(18, 0, 18, 0);
    headerRow->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    // The two lines stand together, centred in the header, rather than spread over its height.
    titles->addStretch(1);
    auto* drawerTitle = InsightControls::text(QStringLiteral("AI 洞察"), 14, QFont::DemiBold, AppColor::textPrimary(), header);
    drawerTitle->setObjectName(QStringLiteral("insightDrawerTitle"));
    titles->addWidget(drawerTitle);
    m_drawerRange = InsightControls::text({}, 11, QFont::Normal, AppColor::textMuted(), header);
    m_drawerRange->setObjectName(QStringLiteral("insightDrawerRange"));
    titles->addWidget(m_drawerRange);
    titles->addStretch(1);
    headerRow->addLayout(titles);
    // The row's spacing stands on both sides of the flexible space (a spacer takes none of its own).
    headerRow->addSpacing(10);
    headerRow->addStretch(1);
    SymbolButton::Look closeLook;
    closeLook.content = AppColor::textMuted();
    closeLook.height = 28;
    closeLook.minimumWidth = 28;
    closeLook.symbolSize = 11;
    auto* close = new SymbolButton(QStringLiteral("xmark"), {}, closeLook, header);
    close->setObjectName(QStringLiteral("insightDrawerClose"));
    close->setToolTip(QStringLiteral("关闭 AI 洞察"));
    close->setAccessibleName(QStringLiteral("关闭 AI 洞察"));
    connect(close, &QAbstractButton::clicked, this, [this] { setDrawerPresented(false); });
    headerRow->addWidget(close);
    column->addWidget(header);

    m_drawerScroll = DrawerPainting::scrollArea(drawer, true);
    column->addWidget(m_drawerScroll, 1);

    auto* askArea = new Surface(AppColor::raisedSurface(), Qt::TopEdge, AppColor::borderSoft(), drawer);
    auto* askPadding = new QVBoxLayout(askArea);
    askPadding->setContentsMargins(14, 14, 14, 14);
    auto* field = new FieldFrame(7, AppColor::controlTrack(), AppColor::border(), askArea);
    field->setFixedHeight(38);
    field->setObjectName(QStringLiteral("insightAskField"));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(12, 0, 5, 0);
    fieldRow->setSpacing(8);
    m_askField = new QLineEdit(field);
    m_askField->setObjectName(QStringLiteral("insightAskText"));
    m_askField->setFrame(false);
    m_askField->setFont(DrawerPainting::font(13, QFont::Normal));
    m_askField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                  .arg(AppColor::textPrimary().name()));
    QPalette palette = m_askField->palette();
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    m_askField->setPalette(palette);
    connect(m_askField, &QLineEdit::returnPressed, this, &InsightsView::submitAsk);
    connect(m_askField, &QLineEdit::textChanged, this, [this] { renderDrawer(projection()); });
    fieldRow->addWidget(m_askField, 1);
    m_send = new SymbolButton(QStringLiteral("paperplane.fill"), {}, sendLook(), field);
    m_send->setObjectName(QStringLiteral("insightSend"));
    m_send->setToolTip(QStringLiteral("发送问题"));
    m_send->setAccessibleName(QStringLiteral("发送问题"));
    connect(m_send, &QAbstractButton::clicked, this, &InsightsView::submitAsk);
    fieldRow->addWidget(m_send);
    askPadding->addWidget(field);
    column->addWidget(askArea);

    // The drawer's edge rule lies over its content, taking no width from it.
    new OverlaidLine(drawer, AppColor::border(), Qt::LeftEdge);

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(P::drawerMotionMs);
    m_slide->setEasingCurve(AppEasing::easeInOut());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_drawerSlot->setFixedWidth(static_cast<int>(std::round(P::drawerWidth * t)));
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_drawer->graphicsEffect()))
            fade->setOpacity(t);
    });
    // At rest the drawer draws directly: the fade only lives while it moves.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_drawer->setGraphicsEffect(nullptr);
        m_drawerSlot->setVisible(m_drawerPresented);
    });
    m_drawerSlot->setVisible(false);
    return m_drawerSlot;
}

void InsightsView::render()
{
    const InsightProjection p = projection();
    renderTopBar(p);
    InsightsSections::Actions actions;
    actions.openSource = [this](const InsightSourceTarget& target) { navigate(target); };
    actions.retryLoad = [this] { m_store.insights().loadInsightsRange(m_store.insights().insightRangeSnapshot().selection); };
    const int scrolled = m_scroll->verticalScrollBar() ? m_scroll->verticalScrollBar()->value() : 0;
    QWidget* column
        = InsightsSections::makeColumn(p, m_store.insights().insightRangeLoadError().has_value(), actions, m_scroll);
    // The old column may hold the button being clicked: it goes after this event, not now
    // (setWidget would delete it at once).
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();
    DrawerPainting::setScrollContent(m_scroll, column);
    // Tab goes from the scroll area into the sections built now, then on to the drawer.
    LayoutTabOrder::follow(m_scroll, LayoutTabOrder::widgets(column->layout()));
    m_column = column;
    m_scroll->verticalScrollBar()->setValue(scrolled);
    renderDrawer(p);
}

void InsightsView::renderTopBar(const InsightProjection& p)
{
    if (QAbstractButton* segment = m_kinds->button(static_cast<int>(p.range)))
        segment->setChecked(true);
    m_previous->setToolTip(P::previousTooltip(p.range));
    m_previous->setAccessibleName(P::previousTooltip(p.range));
    m_next->setToolTip(P::nextTooltip(p.range));
    m_next->setAccessibleName(P::nextTooltip(p.range));
    m_next->setEnabled(p.selection.canMoveForward());
    m_dateButton->setLabel(p.dateTitle);
    m_dateButton->setAccessibleName(QStringLiteral("选择日期 ") + p.dateTitle);
    m_aiToggle->setLook(toggleLook(m_drawerPresented));
    m_aiToggle->setToolTip(P::aiToggleTooltip(m_drawerPresented));
}

void InsightsView::renderDrawer(const InsightProjection& p)
{
    m_drawerRange->setText(p.rangeLabel());
    m_askField->setPlaceholderText(P::askPlaceholder(p));
    P::DrawerState state { m_askField->text(), m_selectedQuestion, m_session->phase(), m_session->onlineAnswer(),
        m_session->lacksHost(), m_session->canAskOnline(), m_session->isSwitchedOff(), m_session->needsHttpsHost() };
    m_send->setEnabled(P::canSubmit(state));

    auto* content = new QWidget(m_drawerScroll);
    content->setObjectName(QStringLiteral("insightDrawerContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(18);
    if (const auto response = P::response(state, p)) {
        auto* block = new QuietPanel(content);
        block->setObjectName(QStringLiteral("insightResponse"));
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(14, 14, 14, 14);
        lines->setSpacing(10);
        if (response->status) {
            auto* status = InsightControls::text(*response->status, 11, QFont::Medium,
                response->statusIsOnline ? AppColor::success() : AppColor::textMuted(), block);
            status->setObjectName(QStringLiteral("insightResponseStatus"));
            lines->addWidget(status);
        }
        if (response->answerText) {
            auto* answer
                = InsightControls::text(*response->answerText, 13, QFont::Normal, AppColor::textSecondary(), block, true);
            setSpacedPlainText(answer, *response->answerText, 3);
            answer->setObjectName(QStringLiteral("insightAnswer"));
            lines->addWidget(answer);
        }
        for (const QString& fact : response->facts) {
            auto* row = new QHBoxLayout;
            row->setSpacing(8);
            auto* dot = new QWidget(block);
            auto* dotColumn = new QVBoxLayout(dot);
            dotColumn->setContentsMargins(0, 7, 0, 0);
            dotColumn->addWidget(new Swatch(QSize(4, 4), AppColor::textFaint(), true, dot));
            dotColumn->addStretch(1);
            row->addWidget(dot, 0, Qt::AlignTop);
            auto* label = InsightControls::text(fact, 12, QFont::Normal, AppColor::textMuted(), block, true);
            setSpacedPlainText(label, fact, 2);
            label->setObjectName(QStringLiteral("insightAnswerFact"));
            row->addWidget(label, 1);
            lines->addLayout(row);
        }
        // "重试" and the link are elements of the column of their own, its 10 apart.
        if (response->showsRetry) {
            auto* retry = new TextButton(QStringLiteral("重试"), TextButton::Style::primary, block);
            retry->setObjectName(QStringLiteral("insightRetry"));
            connect(retry, &QAbstractButton::clicked, this, &InsightsView::submitAsk);
            lines->addWidget(retry, 0, Qt::AlignLeft);
        }
        if (const auto& link = response->link) {
            auto* button = new TextButton(link->title, TextButton::Style::sourceLink, block);
            button->setObjectName(QStringLiteral("insightResponseLink"));
            const auto target = link->target;
            const auto destination = link->destination;
            const bool source = link->kind == P::DrawerLink::Kind::source;
            connect(button, &QAbstractButton::clicked, this, [this, source, target, destination] {
                if (source)
                    navigate(target);
                else
                    openDestination(destination);
            });
            lines->addWidget(button, 0, Qt::AlignLeft);
        }
        column->addWidget(block);
    }
    auto* questions = new QWidget(content);
    auto* questionColumn = new QVBoxLayout(questions);
    questionColumn->setContentsMargins(0, 0, 0, 0);
    questionColumn->setSpacing(10);
    auto* heading = InsightControls::text(P::heading(state), 12, QFont::Medium, AppColor::textMuted(), questions);
    heading->setObjectName(QStringLiteral("insightQuestionHeading"));
    questionColumn->addWidget(heading);
    auto* chips = new QWidget(questions);
    auto* grid = new AdaptiveGridLayout(P::chipSpacing, chips);
    const auto offered = P::drawerQuestions(state, p);
    if (offered.empty())
        chips->hide();
    for (const InsightQuestion question : offered) {
        auto* chip = new TextButton(InsightQuestions::prompt(question, p), TextButton::Style::chip, chips);
        chip->setObjectName(QStringLiteral("insightChip"));
        chip->setProperty("question", Json::enumName(question));
        chip->setSelected(m_selectedQuestion == question);
        connect(chip, &QAbstractButton::clicked, this, [this, question] { chooseQuestion(question); });
        grid->addWidget(chip);
    }
    questionColumn->addWidget(chips);
    if (const auto line = P::offlineLine(state)) {
        auto* offline = InsightControls::text(*line, 12, QFont::Normal, AppColor::textMuted(), questions, true);
        offline->setObjectName(QStringLiteral("insightOfflineLine"));
        questionColumn->addWidget(offline);
    }
    column->addWidget(questions);
    column->addStretch(1);
    // Taken out before it is replaced: the click that asked for this render may still be running
    // in one of its buttons, so it is deleted later, never at once.
    if (QWidget* old = m_drawerScroll->takeWidget())
        old->deleteLater();
    DrawerPainting::setScrollContent(m_drawerScroll, content);
    // The questions come before the ask field below them, not after the window's last control.
    LayoutTabOrder::follow(m_drawerScroll, LayoutTabOrder::widgets(column));
    m_drawerContent = content;
}

InsightRangeSelection InsightsView::currentSelection() const
{
    return m_store.insights().insightRangeSnapshot().selection.current(m_store.now(), m_store.calendar());
}

void InsightsView::selectRangeKind(InsightRange kind) { apply(currentSelection().changingKind(kind)); }

void InsightsView::moveRange(int step)
{
    const InsightRangeSelection selection = currentSelection();
    if (step >= 0 && !selection.canMoveForward())
        return;
    apply(selection.moved(step));
}

void InsightsView::selectDate(const QDateTime& date) { apply(currentSelection().selecting(date)); }

void InsightsView::apply(const InsightRangeSelection& selection)
{
    m_session->selectQuestion();
    m_selectedQuestion.reset();
    {
        const QSignalBlocker blocker(m_askField);
        m_askField->clear();
    }
    m_store.insights().loadInsightsRange(selection);
    // An unchanged snapshot publishes nothing; the cleared drawer still shows.
    renderDrawer(projection());
}

void InsightsView::toggleDrawer() { setDrawerPresented(!m_drawerPresented); }

void InsightsView::setDrawerPresented(bool presented)
{
    if (presented == m_drawerPresented)
        return;
    m_drawerPresented = presented;
    m_aiToggle->setLook(toggleLook(presented));
    m_aiToggle->setToolTip(P::aiToggleTooltip(presented));
    // The keyboard stays where it was; closing from inside the drawer hands it to the toggle.
    if (!presented && m_drawer->isAncestorOf(QApplication::focusWidget()))
        m_aiToggle->setFocus(Qt::OtherFocusReason);
    m_slide->stop();
    m_drawerSlot->setVisible(true);
    if (ReducedMotion::isReduced() || !isVisible()) {
        m_drawer->setGraphicsEffect(nullptr);
        m_drawerSlot->setFixedWidth(presented ? P::drawerWidth : 0);
        m_drawerSlot->setVisible(presented);
    } else {
        auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_drawer->graphicsEffect());
        if (!fade) {
            fade = new QGraphicsOpacityEffect(m_drawer);
            m_drawer->setGraphicsEffect(fade);
        }
        fade->setOpacity(m_drawerSlot->width() / double(P::drawerWidth));
        m_slide->setStartValue(m_drawerSlot->width() / double(P::drawerWidth));
        m_slide->setEndValue(presented ? 1.0 : 0.0);
        m_slide->start();
    }
}

void InsightsView::submitAsk()
{
    const InsightProjection p = projection();
    const QString trimmed = m_askField->text().trimmed();
    if (trimmed.isEmpty())
        return;
    const InsightQuestion question = InsightQuestions::route(trimmed, p);
    m_selectedQuestion = question;
    if (!InsightQuestions::onlineQuestionType(question)) {
        m_session->selectQuestion();
        return;
    }
    m_session->submit(question, trimmed, p, m_store.calendar());
    renderDrawer(p);
}

void InsightsView::chooseQuestion(InsightQuestion question)
{
    m_session->selectQuestion();
    const InsightProjection p = projection();
    m_selectedQuestion = question;
    const QSignalBlocker blocker(m_askField);
    m_askField->setText(InsightQuestions::prompt(question, p));
    renderDrawer(p);
}

void InsightsView::navigate(const InsightSourceTarget& target)
{
    const InsightProjection p = projection();
    m_store.insights().openInsightSource(target, p.sourceDate(target), p.selection.anchorDate, m_store.now(), m_store.calendar());
}

void InsightsView::openDestination(ShellSection section)
{
    m_store.setSelectedSection(section);
}

void InsightsView::timelineChanged()
{
    const TodayZedeRiviViewState& flow = m_store.timeline().todayFlow();
    auto sessions = sessionIDs(flow);
    if (flow.blocks == m_seenBlocks && sessions == m_seenSessions)
        return;
    m_seenBlocks = flow.blocks;
    m_seenSessions = std::move(sessions);
    if (m_store.insights().insightRangeSnapshot().selection.containsNow())
        m_refresh.start(); // a burst reloads once, 0.25 s after its last change
}

void InsightsView::refreshCurrentRangeIfNeeded()
{
    const InsightRangeSelection& selection = m_store.insights().insightRangeSnapshot().selection;
    if (!selection.containsNow())
        return;
    m_store.insights().loadInsightsRange(selection.kind, selection.anchorDate, m_store.now(), m_store.calendar());
}

void InsightsView::showCalendar()
{
    const InsightRangeSelection selection = currentSelection();
    const Calendar calendar = m_store.calendar();
    if (!m_calendarPopup) {
        m_calendarPopup = new CalendarPopover(this);
        PopupAnchor::closingPressStaysOff(m_calendarPopup, m_dateButton);
        auto* column = m_calendarPopup->layout();
        m_calendar = new AppCalendar(AppColor::raisedSurface(), m_calendarPopup);
        m_calendar->setObjectName(QStringLiteral("insightCalendar"));
        m_calendar->setAccessibleName(QStringLiteral("选择日期"));
        column->addWidget(m_calendar);
        const auto picked = [this](QDate date) {
            const Calendar cal = m_store.calendar();
            const auto moment = cal.date(date.year(), date.month(), date.day(), 12);
            if (moment)
                selectDate(*moment);
            m_calendarPopup->hide();
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, picked);
        connect(m_calendar, &QCalendarWidget::activated, this, picked);
    }
    m_calendar->setMaximumDate(localDate(selection.now, calendar));
    m_calendar->setToday(localDate(selection.now, calendar));
    m_calendar->setSelectedDate(localDate(selection.anchorDate, calendar));
    auto* popover = static_cast<CalendarPopover*>(m_calendarPopup);
    popover->setArrowOnTop(false);
    popover->adjustSize();
    // Centred on the date button and above it, the arrow at its top edge; below it when the
    // screen has no room above.
    const QPoint buttonTop = m_dateButton->mapToGlobal(QPoint(0, 0));
    const QSize size = popover->size();
    QPoint at(buttonTop.x() + (m_dateButton->width() - size.width()) / 2, buttonTop.y() - size.height() - 2);
    if (const QScreen* screen = m_dateButton->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() < area.top()) {
            popover->setArrowOnTop(true);
            at.setY(buttonTop.y() + m_dateButton->height() + 2);
        }
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    }
    popover->setArrowX(buttonTop.x() + m_dateButton->width() / 2.0 - at.x());
    popover->move(at);
    m_calendarPopup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

void InsightsView::hideEvent(QHideEvent* event)
{
    m_refresh.stop();
    QWidget::hideEvent(event);
}
