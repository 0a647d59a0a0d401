#include "ui/dayplan/DayPlanBoardView.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"

#include "ui/controls/ScaleFadeEffect.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/dayplan/DayPlanReminderMarkdown.h"
#include "app/dayplan/DayPlanSelfReminderPreference.h"
#include "app/dayplan/DayPlanTexts.h"
#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "core/planning/ActionFeedbackCalendar.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/dayplan/DayPlanReminderEditing.h"
#include "ui/dayplan/DayPlanTaskCard.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppEasing.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "app/thoughts/ThoughtsStore.h"
#include "ui/controls/ButtonReturnKey.h"
#include "ui/shell/KeyboardKeeper.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

// The reminder panel's shadow: shadowStrong, radius 24, 12 down.
BlurredShadow::Look reminderPanelShadow()
{
    return { AppColor::shadowStrong(), AppSpacing::x6, QPointF(0, AppSpacing::x3) };
}

// Room on each side of the writing margin's content for the reading area's focus ring.
constexpr int marginRingRoom = FocusRing::outset;
// Room on each side of the day panel for its cards' shadows (radius 5, 2 down), which its
// column would otherwise cut; taken from the spaces beside the column.
constexpr int cardShadowRoom = 9;

QScrollArea* quietScrollArea(QWidget* parent, Qt::Orientation orientation = Qt::Vertical)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(orientation == Qt::Horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(orientation == Qt::Vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Hidden indicators: the bars take no room and are not drawn.
    area->horizontalScrollBar()->setFixedHeight(0);
    area->verticalScrollBar()->setFixedWidth(0);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // Tab goes to what it holds; a click still gives it the keys for scrolling.
    area->setFocusPolicy(Qt::ClickFocus);
    return area;
}

// A scroll area fills its content's background; the board's content is see-through.
void setContent(QScrollArea* area, QWidget* content)
{
    area->setWidget(content);
    content->setAutoFillBackground(false);
}

// A still picture of the arrangement a display-mode switch takes away, drawn where it stood
// while it leaves; it takes no clicks and nothing reads it to assistive technology.
class LeavingPicture : public QWidget {
public:
    LeavingPicture(const QPixmap& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        setObjectName(QStringLiteral("dayPlanLeavingArrangement"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    QPixmap m_picture;
};

QWidget* transparent(QWidget* w)
{
    w->setAutoFillBackground(false);
    w->setAttribute(Qt::WA_TranslucentBackground);
    return w;
}

ShellButton::Look plainLook(const QColor& foreground, int fontSize, QFont::Weight weight)
{
    // A plain button draws its label alone: no inset of its own, as high as its line.
    ShellButton::Look look = ShellButton::plainLook(foreground, DrawerPainting::font(fontSize, weight));
    look.radius = AppRadius::small;
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = 0;
    return look;
}

// A line along a widget's edge.
class Hairline : public QWidget {
public:
    Hairline(QColor color, QWidget* parent)
        : QWidget(parent)
        , m_color(std::move(color))
    {
        setFixedHeight(1);
        PaintedAccessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// The persistence banner's rounded tint.
class BannerFrame : public OutlinedBox {
public:
    explicit BannerFrame(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::tint3(), AppColor::borderSoft(), parent)
    {
    }
};

// The core slot: paints the 2-point outline while a direct drag aims at it.
class CoreSlot : public QWidget {
public:
    using QWidget::QWidget;
    bool outlined = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!outlined)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppColor::textSecondary(), 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), AppRadius::small, AppRadius::small);
    }
};

// The queue: draws the 2-point insertion line of a direct drag beside its card.
class QueueStack : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        for (auto* card : findChildren<DayPlanTaskCard*>(Qt::FindDirectChildrenOnly)) {
            if (!card->isVisible() || !card->insertionEdge())
                continue;
            const QRect g = card->geometry();
            // The line lies along the card's edge, moved 5 out of it.
            const int y = *card->insertionEdge() == DayPlanQueueRules::Edge::top ? g.top() - 5 : g.top() + g.height() - 2 + 5;
            painter.fillRect(QRect(g.left(), y, g.width(), 2), AppColor::textSecondary());
        }
    }
};

// A column of the nearby lens with today's marker along its top.
class NearbyColumn : public QWidget {
public:
    NearbyColumn(bool isToday, QWidget* parent)
        : QWidget(parent)
        , m_isToday(isToday)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (m_isToday)
            QPainter(this).fillRect(QRect(0, 0, width(), 2), AppColor::temporalSignal());
    }

private:
    bool m_isToday;
};

class Veil : public QWidget {
public:
    Veil(std::function<void()> tapped, QWidget* parent)
        : QWidget(parent)
        , m_tapped(std::move(tapped))
    {
        setObjectName(QStringLiteral("dayPlanReminderScrim"));
        // A backdrop: the panel's cancel button and Escape say and do what a tap on it does.
        PaintedAccessibility::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QColor veil = AppColor::canvas();
        veil.setAlphaF(0.72);
        QPainter(this).fillRect(rect(), veil);
    }
    void mousePressEvent(QMouseEvent*) override
    {
        if (m_tapped)
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

QString escapedRun(const DayPlanReminderInlineRun& run)
{
    QString html = run.text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br/>"));
    if (run.code)
        html = QStringLiteral("<span style=\"font-family:monospace; color:%1; background-color:%2;\">%3</span>")
                   .arg(AppColor::textPrimary().name(), AppColor::raisedSurface().name(), html);
    if (run.link)
        html = QStringLiteral("<span style=\"color:%1; text-decoration:underline;\">%2</span>")
                   .arg(AppColor::temporalSignal().name(), html);
    if (run.strikethrough)
        html = QStringLiteral("<s>") + html + QStringLiteral("</s>");
    if (run.emphasis)
        html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
    if (run.strong)
        html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    return html;
}

// The note's header symbols stand at the size of the text beside them.
void withIconSize(ShellButton* button, int size)
{
    ShellButton::Look look = button->look();
    look.iconSize = size;
    button->setLook(look);
}

QLabel* richLine(const QString& html, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    auto* label = DrawerPainting::label(QString(), pixelSize, weight, color, parent);
    label->setTextFormat(Qt::RichText); // our own escaped markup only
    label->setText(html);
    label->setWordWrap(true);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

namespace DayPlanReminderMarkdownContent {

QString inlineHtml(const QString& text)
{
    QString html;
    for (const auto& run : DayPlanReminderMarkdownDocument::inlinePresentation(text))
        html += escapedRun(run);
    return html;
}

QWidget* make(const QString& source, QWidget* parent)
{
    using Kind = DayPlanReminderMarkdownBlock::Kind;
    auto* content = transparent(new QWidget(parent));
    content->setObjectName(QStringLiteral("dayPlanReminderContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    const auto listRow = [&](const QString& marker, const QString& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(AppSpacing::x2);
        QLabel* mark = DrawerPainting::label(marker, AppUIFontSize::body, QFont::DemiBold, AppColor::textMuted(), content);
        mark->setMinimumWidth(14);
        mark->setAlignment(Qt::AlignRight | Qt::AlignTop);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(richLine(inlineHtml(text), AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), content), 1);
        column->addLayout(row);
    };
    const DayPlanReminderMarkdownDocument document(source);
    for (const auto& block : document.blocks()) {
        switch (block.kind) {
        case Kind::heading: {
            const int size = block.level == 1 ? AppUIFontSize::heading
                                              : (block.level == 2 ? AppUIFontSize::title : AppUIFontSize::body);
            column->addWidget(richLine(inlineHtml(block.text), size, QFont::DemiBold, AppColor::textPrimary(), content));
            break;
        }
        case Kind::paragraph:
            column->addWidget(
                richLine(inlineHtml(block.text), AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), content));
            break;
        case Kind::unorderedListItem:
            listRow(QStringLiteral("•"), block.text);
            break;
        case Kind::orderedListItem:
            listRow(QString::number(block.number) + u'.', block.text);
            break;
        case Kind::quote: {
            auto* row = new QHBoxLayout;
            row->setSpacing(AppSpacing::x2);
            auto* bar = new QWidget(content);
            bar->setFixedWidth(2);
            bar->setAutoFillBackground(true);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, AppColor::temporalSignalMuted());
            bar->setPalette(palette);
            row->addWidget(bar);
            row->addWidget(
                richLine(inlineHtml(block.text), AppUIFontSize::body, QFont::Normal, AppColor::textSecondary(), content), 1);
            column->addLayout(row);
            break;
        }
        }
    }
    column->addStretch(1);
    return content;
}

} // namespace DayPlanReminderMarkdownContent

// --- the day panel: takes the drops of the core slot and the queue ---

class DayPlanBoardView::DayPanel : public QWidget {
public:
    DayPanel(DayPlanBoardView& board, QWidget* parent)
        : QWidget(parent)
        , m_board(board)
    {
        setObjectName(QStringLiteral("dayPlanDayPanel"));
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (!m_board.acceptsDrop(event->source(), event->mimeData())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        update(event->position().toPoint());
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (!m_board.acceptsDrop(event->source(), event->mimeData())) {
            event->ignore();
            return;
        }
        if (update(event->position().toPoint()))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override
    {
        if (!m_board.acceptsDrop(event->source(), event->mimeData())
            || !m_board.dropTargetAt(event->position().toPoint())) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // The page knows the dragged todo; the payload decides nothing.
        if (m_board.m_inputs.performDrop)
            m_board.m_inputs.performDrop();
    }

private:
    bool update(const QPoint& at)
    {
        const auto target = m_board.dropTargetAt(at);
        if (!target)
            return false;
        if (m_board.m_inputs.dragTarget && m_board.m_inputs.dragTarget() == *target)
            return true;
        if (m_board.m_inputs.setDragTarget)
            m_board.m_inputs.setDragTarget(*target);
        return true;
    }

    DayPlanBoardView& m_board;
};

// --- the board ---

DayPlanBoardView::DayPlanBoardView(AppStore& store, DayPlanBoardInputs inputs, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("dayPlanBoard"));
    // Its keys reach it from the focused control inside; a click still gives it the focus.
    setFocusPolicy(Qt::ClickFocus);
    const QString stored = DayPlanSelfReminderPreference::dailyReminder(m_store.userDefaults());
    m_reminder = { stored, stored, false };
    m_collapsed = DayPlanSelfReminderPreference::isCollapsed(m_store.userDefaults());

    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // Day mode: margin, gap, day column.
    m_dayRow = transparent(new QWidget(this));
    auto* row = new QHBoxLayout(m_dayRow);
    row->setContentsMargins(32, 0, 32 - cardShadowRoom, 0);
    row->setSpacing(0);
    m_marginScroll = quietScrollArea(m_dayRow);
    m_marginScroll->setObjectName(QStringLiteral("dayPlanMarginScroll"));
    m_margin = transparent(new QWidget);
    m_margin->setObjectName(QStringLiteral("dayPlanWritingMargin"));
    auto* margin = new QVBoxLayout(m_margin);
    // The column is as wide as the margin plus room for the reading area's ring on both sides,
    // taken from the board's padding and the gap beside it; each part stands inset by that room,
    // so the texts stand where they would.
    margin->setContentsMargins(0, 32, 0, 72);
    margin->setSpacing(AppSpacing::x4);

    // The reminder note.
    m_note = transparent(new QWidget(m_margin));
    m_note->setObjectName(QStringLiteral("dayPlanReminderNote"));
    auto* note = new QVBoxLayout(m_note);
    // The note spans the ring's room, so the reading area's ring shows beside it.
    note->setContentsMargins(marginRingRoom, 0, marginRingRoom, 0);
    note->setSpacing(AppSpacing::x3);
    auto* noteHeader = new QHBoxLayout;
    noteHeader->setSpacing(AppSpacing::x2);
    noteHeader->addWidget(DrawerPainting::label(
        QStringLiteral("每日提醒"), AppUIFontSize::body, QFont::DemiBold, AppColor::textMuted(), m_note));
    // The row's spacing stands on both sides of the flexible space (a spacer takes none of its own).
    noteHeader->addSpacing(AppSpacing::x2);
    noteHeader->addStretch(1);
    m_collapse = DayPlanControls::iconButton(
        QStringLiteral("chevron.down"), QStringLiteral("收起每日提醒"), 28, AppColor::textMuted(), QColor(), m_note);
    m_collapse->setObjectName(QStringLiteral("reminderCollapse"));
    withIconSize(m_collapse, AppUIFontSize::caption);
    connect(m_collapse, &QAbstractButton::clicked, this, &DayPlanBoardView::toggleReminderCollapsed);
    noteHeader->addWidget(m_collapse);
    m_edit = DayPlanControls::iconButton(QStringLiteral("square.and.pencil"), QStringLiteral("编辑每日提醒"), 28,
        AppColor::textMuted(), QColor(), m_note);
    m_edit->setObjectName(QStringLiteral("reminderEdit"));
    withIconSize(m_edit, AppUIFontSize::body);
    connect(m_edit, &QAbstractButton::clicked, this, &DayPlanBoardView::openReminderEditor);
    noteHeader->addWidget(m_edit);
    note->addLayout(noteHeader);
    m_readArea = quietScrollArea(m_note);
    m_readArea->setObjectName(QStringLiteral("reminderReadArea"));
    m_readArea->setAccessibleName(QStringLiteral("每日提醒"));
    // The reminder is read here: Tab stops on it, so the keys can scroll it.
    m_readArea->setFocusPolicy(Qt::StrongFocus);
    FocusRingOverlay::attach(m_readArea, AppRadius::small);
    note->addWidget(m_readArea);
    margin->addWidget(m_note);
    m_noteDivider = new Hairline(AppColor::borderSoft(), m_margin);
    auto* divider = new QHBoxLayout;
    divider->setContentsMargins(marginRingRoom, 0, marginRingRoom, 0);
    divider->addWidget(m_noteDivider);
    margin->addLayout(divider);

    // The morning writing field.
    auto* fieldTitle = DrawerPainting::label(
        QStringLiteral("早上清空思绪"), AppUIFontSize::body, QFont::DemiBold, AppColor::textMuted(), m_margin);
    // The field's own stack: its title 12 above the text.
    auto* field = new QVBoxLayout;
    field->setContentsMargins(marginRingRoom, 0, marginRingRoom, 0);
    field->setSpacing(AppSpacing::x3);
    field->addWidget(fieldTitle);
    margin->addLayout(field);
    m_fieldBox = transparent(new QWidget(m_margin));
    m_morningEditor = new DayPlanMorningClearTextEditor(m_fieldBox);
    m_morningEditor->setAccessibleName(QStringLiteral("早上清空思绪"));
    m_morningEditor->setPageScrollArea(m_marginScroll);
    m_morningPlaceholder = DrawerPainting::label(QStringLiteral("把脑中还放着的事先写下来"), AppUIFontSize::body,
        QFont::Normal, AppColor::textFaint(), m_fieldBox);
    m_morningPlaceholder->setObjectName(QStringLiteral("morningPlaceholder"));
    m_morningPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_morningPlaceholder->adjustSize();
    m_morningPlaceholder->move(0, 1);
    connect(m_morningEditor, &DayPlanMorningClearTextEditor::edited, this, &DayPlanBoardView::morningEdited);
    connect(m_morningEditor, &DayPlanMorningClearTextEditor::focusChanged, this, [this](bool focused) {
        m_isMorningClearFocused = focused;
        m_morningPlaceholder->setVisible(m_morningClear.isEmpty() && !focused);
    });
    field->addWidget(m_fieldBox);
    margin->addStretch(1);
    setContent(m_marginScroll, m_margin);
    row->addWidget(m_marginScroll);
    m_gap = new QWidget(m_dayRow);
    m_gap->setMinimumWidth(AppSpacing::x6);
    row->addWidget(m_gap, 1);

    m_dayScroll = quietScrollArea(m_dayRow);
    m_dayScroll->setObjectName(QStringLiteral("dayPlanDayScroll"));
    m_dayScroll->setFixedWidth(DayPlanBoardLayout::dayPanelWidth + 2 * cardShadowRoom);
    m_dayPanel = new DayPanel(*this, nullptr);
    transparent(m_dayPanel);
    {
        auto* panel = new QVBoxLayout(m_dayPanel);
        panel->setContentsMargins(cardShadowRoom, 32, cardShadowRoom, 72);
        panel->setSpacing(28);
        m_coreSection = transparent(new QWidget(m_dayPanel));
        m_coreSection->setObjectName(QStringLiteral("dayPlanCoreSection"));
        auto* coreColumn = new QVBoxLayout(m_coreSection);
        coreColumn->setContentsMargins(0, 0, 0, 0);
        coreColumn->setSpacing(AppSpacing::x2);
        m_coreSlot = new CoreSlot(m_coreSection);
        m_coreSlot->setObjectName(QStringLiteral("dayPlanCoreSlot"));
        auto* slotColumn = new QVBoxLayout(m_coreSlot);
        slotColumn->setContentsMargins(0, 0, 0, 0);
        slotColumn->setSpacing(AppSpacing::x2);
        coreColumn->addWidget(m_coreSlot);
        panel->addWidget(m_coreSection);
        m_taskSection = transparent(new QWidget(m_dayPanel));
        m_taskSection->setObjectName(QStringLiteral("dayPlanTaskSection"));
        auto* taskColumn = new QVBoxLayout(m_taskSection);
        taskColumn->setContentsMargins(0, 0, 0, 0);
        taskColumn->setSpacing(AppSpacing::x2);
        m_queue = new QueueStack(m_taskSection);
        m_queue->setObjectName(QStringLiteral("dayPlanTaskQueue"));
        m_queueRows = new QVBoxLayout(m_queue);
        m_queueRows->setContentsMargins(0, 0, 0, 0);
        m_queueRows->setSpacing(10);
        taskColumn->addWidget(m_queue);
        taskColumn->addStretch(1);
        panel->addWidget(m_taskSection, 1);
    }
    setContent(m_dayScroll, m_dayPanel);
    row->addWidget(m_dayScroll, 0);
    stack->addWidget(m_dayRow);

    // Nearby mode.
    m_nearbyScroll = quietScrollArea(this, Qt::Horizontal);
    m_nearbyScroll->setObjectName(QStringLiteral("dayPlanNearbyScroll"));
    m_nearbyScroll->setWidgetResizable(true);
    stack->addWidget(m_nearbyScroll);
    m_nearbyScroll->hide();

    // The reminder panel over the board.
    m_scrim = new Veil([this] { cancelReminderEditor(); }, this);
    m_scrim->hide();
    auto* panel = new DayPlanCard(AppColor::controlSelected(), QColor(), AppRadius::medium, 0, this);
    panel->setObjectName(QStringLiteral("dayPlanReminderPanel"));
    // Its shadow comes with the effect that fades it in and out.
    auto* panelEffect = new ScaleFadeEffect(QPointF(0.5, 0.5), panel);
    panelEffect->setShadow(reminderPanelShadow(), AppRadius::medium);
    panel->setGraphicsEffect(panelEffect);
    m_panel = panel;
    LayoutTabOrder::holdTab(panel, m_scrim);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(22, AppSpacing::x5, 22, 18);
    panelColumn->setSpacing(0);
    panelColumn->addWidget(DrawerPainting::label(
        QStringLiteral("每日提醒"), AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), panel));
    panelColumn->addSpacing(AppSpacing::x3);
    auto* area = new QWidget(panel);
    area->setFixedHeight(DayPlanReminderEditorLayout::editorHeight);
    auto* areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 0, 0, 0);
    areaColumn->setSpacing(0);
    m_reminderText = new DayPlanReminderMarkdownTextEditor(area);
    m_reminderText->setAccessibleName(QStringLiteral("每日提醒内容"));
    areaColumn->addWidget(m_reminderText, 1);
    // The line lies over the area's bottom edge: the text keeps the whole height.
    new OverlaidLine(area, AppColor::border(), Qt::BottomEdge);
    m_reminderPlaceholder = DrawerPainting::label(QStringLiteral("知行合一，写下想每天提醒自己的事或者原则"),
        AppUIFontSize::body, QFont::Normal, AppColor::textFaint(), area);
    m_reminderPlaceholder->setObjectName(QStringLiteral("reminderEditorPlaceholder"));
    m_reminderPlaceholder->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Outside the area's layout: sized to its text, or it keeps a widget's default size.
    m_reminderPlaceholder->adjustSize();
    m_reminderPlaceholder->move(5, 1);
    connect(m_reminderText, &DayPlanReminderMarkdownTextEditor::edited, this, [this](const QString& text) {
        m_reminder.draftValue = text;
        m_reminderPlaceholder->setVisible(text.isEmpty());
    });
    panelColumn->addWidget(area);
    panelColumn->addSpacing(AppSpacing::x4);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::x2);
    buttons->addStretch(1);
    m_cancel = DayPlanControls::iconButton(
        QStringLiteral("xmark"), QStringLiteral("取消"), 34, AppColor::textMuted(), QColor(), panel, AppUIFontSize::body);
    m_cancel->setObjectName(QStringLiteral("reminderCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &DayPlanBoardView::cancelReminderEditor);
    buttons->addWidget(m_cancel);
    m_confirm = DayPlanControls::iconButton(
        QStringLiteral("checkmark"), QStringLiteral("完成"), 34, AppColor::onAction(), AppColor::action(), panel,
        AppUIFontSize::body);
    m_confirm->setObjectName(QStringLiteral("reminderConfirm"));
    connect(m_confirm, &QAbstractButton::clicked, this, &DayPlanBoardView::confirmReminder);
    buttons->addWidget(m_confirm);
    panelColumn->addLayout(buttons);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), panel);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &DayPlanBoardView::cancelReminderEditor);
    // Return on either button is the panel's default action: 完成.
    ButtonReturnKey::keepFor(panel, m_confirm);
    panel->hide();

    for (auto signal : { &DayPlanStore::actionTodosChanged, &DayPlanStore::dayPlanSelectionChanged,
             &DayPlanStore::dayPlanPersistenceIssueChanged })
        connect(&m_store.dayPlan(), signal, this, &DayPlanBoardView::refresh);
    connect(&m_store.projects(), &ProjectsStore::directionChanged, this, &DayPlanBoardView::refresh);
    m_marginScroll->viewport()->installEventFilter(this);
    refresh();
}

DayPlanBoardView::~DayPlanBoardView()
{
    // Children going away lose focus and resize; nothing of the board answers them any more.
    m_marginScroll->viewport()->removeEventFilter(this);
    m_morningEditor->disconnect(this);
    m_reminderText->disconnect(this);
}

QWidget* DayPlanBoardView::dayPanel() const { return m_dayPanel; }

QWidget* DayPlanBoardView::reminderReadArea() const { return m_readArea; }

ShellButton* DayPlanBoardView::addButton(DayPlanDestination destination) const
{
    const auto found = m_addButtons.constFind(destination);
    return found == m_addButtons.constEnd() ? nullptr : found->data();
}

std::vector<DayPlanTaskCard*> DayPlanBoardView::taskCards() const
{
    std::vector<DayPlanTaskCard*> cards;
    if (!m_queueRows)
        return cards;
    for (int i = 0; i < m_queueRows->count(); ++i)
        if (auto* card = qobject_cast<DayPlanTaskCard*>(m_queueRows->itemAt(i)->widget()))
            cards.push_back(card);
    return cards;
}

DayPlanTaskCard* DayPlanBoardView::coreCard() const { return m_core.data(); }

DayPlanTaskCard* DayPlanBoardView::cardOf(const QUuid& id) const
{
    if (m_core && m_core->inputs().todo.id == id)
        return m_core.data();
    return m_cards.value(id).data();
}

bool DayPlanBoardView::acceptsDrop(const QObject* source, const QMimeData* data) const
{
    if (!source || !data || !data->hasText() || !m_inputs.isPlanEditable())
        return false;
    return !QUuid::fromString(data->text().trimmed()).isNull();
}

std::optional<DayPlanDragTarget> DayPlanBoardView::dropTargetAt(const QPoint& position) const
{
    if (m_coreSection && m_coreSection->isVisible() && m_coreSection->geometry().contains(position)) {
        if (!(m_inputs.isPlanEditable() && m_inputs.isViewingToday()))
            return std::nullopt;
        return DayPlanDragTarget::core();
    }
    if (!m_taskSection || !m_queue)
        return std::nullopt;
    const QDateTime date = m_inputs.selectedDate();
    const auto tasks = m_store.dayPlan().dayPlanTaskTodos(date, m_store.calendar());
    const auto dragging = m_inputs.draggingTodoID();
    const QPoint inQueue = m_queue->mapFrom(m_dayPanel, position);
    // The queue takes drops over its own area only: not over its header or the panel's margins.
    if (!m_taskSection->isVisible() || !m_queue->rect().contains(inQueue))
        return std::nullopt;
    for (int i = 0; i < m_queueRows->count(); ++i) {
        QWidget* row = m_queueRows->itemAt(i)->widget();
        if (!row || row->isHidden() || !row->geometry().contains(inQueue))
            continue;
        if (auto* card = qobject_cast<DayPlanTaskCard*>(row))
            return DayPlanQueueRules::hoverTarget(card->inputs().todo.id, inQueue.y() - row->y(), tasks, dragging);
    }
    // Free space of the queue (the placeholder, the gaps between rows, below the last row)
    // takes the drop to the end of the queue.
    return DayPlanQueueRules::hoverTarget(std::nullopt, 0, tasks, dragging);
}

void DayPlanBoardView::refresh()
{
    const QDateTime date = m_inputs.selectedDate();
    const Calendar cal = m_store.calendar();
    if (!m_shownDate || !cal.isSameDay(*m_shownDate, date)) {
        if (m_shownDate)
            cancelReminderEditor();
        m_shownDate = date;
        loadMorningText();
    }
    const DayPlanDisplayMode mode = m_inputs.displayMode();
    const bool modeChanged = m_shownMode && *m_shownMode != mode;
    m_shownMode = mode;
    const bool day = mode == DayPlanDisplayMode::day;
    // The arrangement going away is pictured before it is hidden, so it can leave in view: the
    // lens, or the day column and the writing margin, which leave each their own way.
    const auto picture = [](QWidget* widget, QWidget* board) {
        if (!widget || !widget->isVisible() || widget->size().isEmpty())
            return ModeSwitchPicture {};
        // Only what it draws: the board shows through, as it does around the widget itself.
        const qreal ratio = widget->devicePixelRatioF();
        QPixmap drawn(widget->size() * ratio);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        widget->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        return ModeSwitchPicture { drawn, QRect(widget->mapTo(board, QPoint(0, 0)), widget->size()) };
    };
    ModeSwitchPicture leaving;
    ModeSwitchPicture leavingMargin;
    if (modeChanged) {
        // A leave still running ends first, so the picture is of the arrangement at rest.
        if (m_modeFade)
            m_modeFade->setCurrentTime(m_modeFade->totalDuration());
        leaving = picture(day ? static_cast<QWidget*>(m_nearbyScroll) : m_dayScroll, this);
        if (!day)
            leavingMargin = picture(m_marginScroll, this);
    }
    m_dayRow->setVisible(day);
    m_nearbyScroll->setVisible(!day);
    if (day) {
        buildDayPanel();
        refreshMargin();
    } else {
        buildNearby();
    }
    if (modeChanged)
        animateModeSwitch(day, leaving, leavingMargin);
    focusMorningThoughtIfNeeded();
}

void DayPlanBoardView::animateModeSwitch(
    bool isDayColumn, const ModeSwitchPicture& leaving, const ModeSwitchPicture& leavingMargin)
{
    // A fade still running lands on its end, which takes its effects away.
    if (m_modeFade)
        m_modeFade->setCurrentTime(m_modeFade->totalDuration());
    // The day column grows from 0.985 about its top trailing corner, the nearby lens from 0.99
    // about its top leading one, both while they fade in; under reduced motion it only fades in,
    // and quicker. The writing margin fades in while it moves in from the leading edge (only
    // fades under reduced motion).
    const bool reduced = ReducedMotion::isReduced();
    QWidget* shown = isDayColumn ? static_cast<QWidget*>(m_dayScroll) : m_nearbyScroll;
    const double from = reduced ? 1.0 : isDayColumn ? modeSwitchDayScale : modeSwitchNearbyScale;
    auto* effect = new ScaleFadeEffect(isDayColumn ? QPointF(1, 0) : QPointF(0, 0), shown);
    effect->setOpacity(0);
    effect->setScale(from);
    shown->setGraphicsEffect(effect);
    auto* fade = new QVariantAnimation(shown);
    fade->setDuration(reduced ? modeSwitchReducedMs : modeSwitchMs);
    fade->setEasingCurve(reduced ? AppEasing::easeOut() : AppEasing::easeInOut());
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect, from](const QVariant& v) {
        const double p = v.toDouble();
        effect->setOpacity(p);
        effect->setScale(from + (1 - from) * p);
    });
    connect(fade, &QVariantAnimation::finished, shown, [shown] { shown->setGraphicsEffect(nullptr); });
    // The margin moves by its own width, from or to just beyond its leading edge.
    const auto writing = [reduced](ScaleFadeEffect* margin, double width, double shownPart) {
        margin->setOpacity(shownPart);
        margin->setOffset(QPointF(reduced ? 0.0 : -width * (1 - shownPart), 0));
    };
    if (isDayColumn && m_marginScroll->isVisible()) {
        auto* margin = new ScaleFadeEffect(QPointF(0, 0), m_marginScroll);
        const double width = m_marginScroll->width();
        writing(margin, width, 0);
        m_marginScroll->setGraphicsEffect(margin);
        connect(fade, &QVariantAnimation::valueChanged, margin,
            [margin, width, writing](const QVariant& v) { writing(margin, width, v.toDouble()); });
        QWidget* marginScroll = m_marginScroll;
        connect(fade, &QVariantAnimation::finished, marginScroll, [marginScroll] { marginScroll->setGraphicsEffect(nullptr); });
    }
    // The arrangement going away shrinks towards its own anchor while it fades out, over the
    // same curve (only fades under reduced motion); the margin leaves towards its leading edge.
    const auto leave = [this, fade](const ModeSwitchPicture& what, const std::function<void(ScaleFadeEffect*, double)>& at,
                           QPointF anchor) -> QWidget* {
        if (what.picture.isNull())
            return nullptr;
        auto* picture = new LeavingPicture(what.picture, this);
        picture->setGeometry(what.rect);
        auto* effect = new ScaleFadeEffect(anchor, picture);
        at(effect, 0);
        picture->setGraphicsEffect(effect);
        picture->show();
        if (m_scrim)
            picture->stackUnder(m_scrim);
        connect(fade, &QVariantAnimation::valueChanged, effect, [effect, at](const QVariant& v) { at(effect, v.toDouble()); });
        connect(fade, &QVariantAnimation::finished, picture, [picture] {
            picture->hide();
            picture->deleteLater();
        });
        return picture;
    };
    const double leavingFrom = reduced ? 1.0 : isDayColumn ? modeSwitchNearbyScale : modeSwitchDayScale;
    m_leaving = leave(leaving, [leavingFrom](ScaleFadeEffect* e, double p) {
        e->setOpacity(1 - p);
        e->setScale(1 - (1 - leavingFrom) * p);
    }, isDayColumn ? QPointF(0, 0) : QPointF(1, 0));
    const double marginWidth = leavingMargin.rect.width();
    m_leavingMargin = leave(leavingMargin, [writing, marginWidth](ScaleFadeEffect* e, double p) {
        writing(e, marginWidth, 1 - p);
    }, QPointF(0, 0));
    m_modeFade = fade;
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

QWidget* DayPlanBoardView::sectionHeader(
    const QString& title, int count, DayPlanDestination destination, QWidget* parent)
{
    auto* header = transparent(new QWidget(parent));
    header->setFixedHeight(36);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x2);
    row->addWidget(DrawerPainting::label(title, AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), header));
    QLabel* number = DrawerPainting::label(
        QString::number(count), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), header);
    number->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal, true));
    number->setObjectName(QStringLiteral("sectionCount"));
    row->addWidget(number);
    // The header's spacing stands on both sides of the flexible space.
    row->addSpacing(AppSpacing::x2);
    row->addStretch(1);
    const QString help = destination == DayPlanDestination::core ? QStringLiteral("新建核心任务") : QStringLiteral("新建任务");
    ShellButton* add = DayPlanControls::iconButton(
        QStringLiteral("plus"), help, 28, AppColor::textMuted(), QColor(), header, AppUIFontSize::body);
    add->setObjectName(destination == DayPlanDestination::core ? QStringLiteral("addCore") : QStringLiteral("addTask"));
    KeyboardKeeper::markItemPart(add, add->objectName(), QStringLiteral("add"), KeyboardKeeper::Part::keeps);
    const bool allowed = DayPlanBoardRules::canAdd(destination, m_inputs.isPlanEditable(), m_inputs.isViewingToday());
    add->setEnabled(allowed);
    QSizePolicy keep = add->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    add->setSizePolicy(keep);
    add->setVisible(allowed); // transparent, its place kept
    connect(add, &QAbstractButton::clicked, this, [this, destination] {
        if (m_inputs.openComposer)
            m_inputs.openComposer(destination);
    });
    m_addButtons[destination] = add;
    row->addWidget(add);
    return header;
}

DayPlanTaskCard* DayPlanBoardView::reusedCard(DayPlanTaskCard* card, const DayPlanTaskCard::Inputs& in) const
{
    if (!card)
        return nullptr;
    // A card in the middle of a drag keeps its widget whatever changed.
    return card->shows(in) || card->isDirectDragActive() ? card : nullptr;
}

DayPlanTaskCard::Inputs DayPlanBoardView::cardInputs(const ActionTodo& todo, DayPlanCardRole role,
    const std::set<QUuid>& handoff, bool canMutate)
{
    DayPlanTaskCard::Inputs in;
    in.todo = todo;
    in.role = role;
    in.project = DayPlanProjectPresentation::make(todo, m_store.projects().direction().directions);
    in.isFromHandoff = handoff.contains(todo.id);
    in.isEditable = m_inputs.isPlanEditable();
    in.canMutateTodoState = canMutate;
    in.beginDrag = m_inputs.beginDrag;
    in.dragOwner = this;
    const QUuid id = todo.id;
    const DayPlanDestination destination = role == DayPlanCardRole::core ? DayPlanDestination::core : DayPlanDestination::task;
    in.edit = [this, todo, destination] {
        if (m_inputs.openEditor)
            m_inputs.openEditor(todo, destination);
    };
    const ActionTodoState next = todo.state == ActionTodoState::completed ? ActionTodoState::open : ActionTodoState::completed;
    in.complete = [this, id, next] { m_store.dayPlan().setActionTodoState(id, next, m_store.now(), m_store.calendar()); };
    in.remove = [this, id] { m_store.dayPlan().removeFromDayPlan(id, m_inputs.selectedDate(), m_store.now(), m_store.calendar()); };
    return in;
}

void DayPlanBoardView::buildDayPanel()
{
    const QDateTime date = m_inputs.selectedDate();
    const QDateTime now = m_store.now();
    const Calendar cal = m_store.calendar();
    const auto core = m_store.dayPlan().dayPlanCoreTodo(date, cal);
    const auto tasks = m_store.dayPlan().dayPlanTaskTodos(date, cal);
    const auto& issue = m_store.dayPlan().dayPlanPersistenceIssue();
    const auto handoff = DayPlanBoardRules::handoffIDs(m_store.dayPlan().dayPlanHandoffProjection(date, cal));
    const auto dragging = m_inputs.draggingTodoID();
    const auto target = m_inputs.dragTarget();
    const auto flashed = m_inputs.flashedTodoID();
    const bool today = m_inputs.isViewingToday();
    const bool canMutate = DayPlanBoardRules::canMutateTodoState(date, now, cal);
    m_addButtons.clear();

    // The banner is built anew; the sections keep their widgets, so a card being dragged stays.
    if (m_banner) {
        m_banner->hide();
        m_banner->deleteLater();
        m_banner = nullptr;
        m_retry = nullptr;
    }
    if (issue) {
        auto* banner = new BannerFrame(m_dayPanel);
        banner->setObjectName(QStringLiteral("dayPlanPersistenceBanner"));
        banner->setMinimumHeight(48);
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
        row->setSpacing(AppSpacing::x2);
        auto* mark = new QLabel(banner);
        mark->setPixmap(AppIcons::symbol(
            QStringLiteral("exclamationmark.circle"), AppColor::warning(), AppUIFontSize::body, devicePixelRatioF()));
        row->addWidget(mark);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        const bool save = issue->operation == DayPlanPersistenceIssue::Operation::save;
        QLabel* headline = DrawerPainting::label(
            DayPlanBoardRules::issueHeadline(save), AppUIFontSize::meta, QFont::Medium, AppColor::textSecondary(), banner);
        headline->setObjectName(QStringLiteral("bannerHeadline"));
        lines->addWidget(headline);
        QLabel* detail = DrawerPainting::label(DayPlanBoardRules::issueDetail(save, issue->localDateKey),
            AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), banner);
        detail->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true));
        detail->setObjectName(QStringLiteral("bannerDetail"));
        lines->addWidget(detail);
        // The two lines stand together, 2 apart, centred in the banner's height.
        row->addLayout(lines);
        row->setAlignment(lines, Qt::AlignVCenter);
        // The banner's spacing stands on both sides of the flexible space.
        row->addSpacing(AppSpacing::x2);
        row->addStretch(1);
        m_retry = new ShellButton(QStringLiteral("重试"), QString(),
            plainLook(AppColor::textSecondary(), AppUIFontSize::caption, QFont::Medium), banner);
        m_retry->setObjectName(QStringLiteral("bannerRetry"));
        connect(m_retry, &QAbstractButton::clicked, this, [this] {
            m_store.dayPlan().retryDayPlanPersistence(m_inputs.selectedDate(), m_store.now(), m_store.calendar());
        });
        row->addWidget(m_retry);
        m_banner = banner;
        static_cast<QVBoxLayout*>(m_dayPanel->layout())->insertWidget(0, banner);
    }

    // The core section.
    const bool showsCore = DayPlanBoardRules::showsCoreSection(today, core.has_value());
    m_coreSection->setVisible(showsCore);
    replaceHeader(m_coreSection, m_coreHeader,
        sectionHeader(QStringLiteral("核心任务"), core ? 1 : 0, DayPlanDestination::core, m_coreSection));
    auto* slot = static_cast<CoreSlot*>(m_coreSlot);
    slot->outlined = m_isDirectTaskDrag && target && target->kind == DayPlanDragTarget::Kind::core;
    slot->setMinimumHeight(dragging && !m_isDirectTaskDrag ? 72 : 8);
    slot->update();
    auto* slotColumn = static_cast<QVBoxLayout*>(slot->layout());
    while (QLayoutItem* item = slotColumn->takeAt(0)) {
        if (QWidget* w = item->widget(); w && w != m_core && w != m_corePlaceholder) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (DayPlanBoardRules::showsCorePlaceholder(target, dragging, core ? std::optional(core->id) : std::nullopt,
            m_isDirectTaskDrag)) {
        if (!m_corePlaceholder)
            m_corePlaceholder = new DayPlanDropPlaceholder(84, slot);
        slotColumn->addWidget(m_corePlaceholder);
        m_corePlaceholder->enter();
    } else if (m_corePlaceholder) {
        m_corePlaceholder->leave();
    }
    if (core && showsCore) {
        auto in = cardInputs(*core, DayPlanCardRole::core, handoff, canMutate);
        DayPlanTaskCard* card = reusedCard(m_core, in);
        if (!card) {
            if (m_core)
                m_core->deleteLater();
            card = new DayPlanTaskCard(std::move(in), slot);
        }
        card->setDragging(dragging == core->id);
        card->setFlashed(flashed == core->id);
        card->show();
        m_core = card;
        slotColumn->addWidget(card);
    } else if (m_core) {
        m_core->hide();
        m_core->deleteLater();
        m_core = nullptr;
    }
    slotColumn->addStretch(1);

    // The task section.
    replaceHeader(m_taskSection, m_taskHeader,
        sectionHeader(QStringLiteral("任务"), int(tasks.size()), DayPlanDestination::task, m_taskSection));
    const double dropHeight = DayPlanBoardLayout::taskDropMinimumHeight(height(), core.has_value(), issue.has_value());
    m_queue->setMinimumHeight(int(std::max(dropHeight, dragging ? 72.0 : 18.0)));
    buildQueue(tasks, handoff);
    // Headers and cards made or moved now are reached where they stand.
    LayoutTabOrder::follow(m_dayScroll, LayoutTabOrder::widgets(m_dayPanel->layout()));
}

void DayPlanBoardView::replaceHeader(QWidget* section, QWidget*& header, QWidget* fresh)
{
    auto* column = static_cast<QVBoxLayout*>(section->layout());
    if (header) {
        column->removeWidget(header);
        header->hide();
        header->deleteLater();
    }
    header = fresh;
    column->insertWidget(0, fresh);
}

void DayPlanBoardView::buildQueue(const std::vector<ActionTodo>& tasks, const std::set<QUuid>& handoff)
{
    const QDateTime date = m_inputs.selectedDate();
    const Calendar cal = m_store.calendar();
    const auto dragging = m_inputs.draggingTodoID();
    const auto target = m_inputs.dragTarget();
    const auto flashed = m_inputs.flashedTodoID();
    const bool canMutate = DayPlanBoardRules::canMutateTodoState(date, m_store.now(), cal);
    std::vector<QUuid> ids;
    for (const auto& t : tasks)
        ids.push_back(t.id);

    // Rows leave the layout; cards and slots stay children of the queue until they are known gone.
    int slotRow = -1;
    for (int i = 0; i < m_queueRows->count(); ++i)
        if (m_queuePlaceholder && m_queueRows->itemAt(i)->widget() == m_queuePlaceholder)
            slotRow = i;
    while (QLayoutItem* item = m_queueRows->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !qobject_cast<DayPlanTaskCard*>(w) && !qobject_cast<DayPlanDropPlaceholder*>(w)) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The slot the target left closes where it stood while the rows glide together over it.
    const auto retireSlot = [this, slotRow] {
        DayPlanDropPlaceholder* old = m_queuePlaceholder;
        m_queuePlaceholder = nullptr;
        if (!old)
            return;
        if (!old->isPresent()) {
            old->hide();
            old->deleteLater();
            return;
        }
        m_closingQueuePlaceholders.emplace_back(old, slotRow < 0 ? m_queueRows->count() : slotRow);
        old->leave();
    };
    QHash<QUuid, QPointer<DayPlanTaskCard>> cards;
    bool placedPlaceholder = false;
    for (const DayPlanQueueRow& row : DayPlanQueueRules::rows(tasks, dragging, target, m_isDirectTaskDrag)) {
        if (row.isPlaceholder()) {
            // A slot for a new place enters afresh; the same place keeps its slot as it stands.
            if (m_queuePlaceholder && m_queuePlaceholder->property("rowID").toString() != row.id())
                retireSlot();
            if (!m_queuePlaceholder) {
                auto* slot = new DayPlanDropPlaceholder(70, m_queue);
                slot->setOpensRoom(true);
                slot->setProperty("rowID", row.id());
                connect(slot, &DayPlanDropPlaceholder::left, this, [this, held = QPointer(slot)] {
                    std::erase_if(m_closingQueuePlaceholders, [&](const auto& closing) { return closing.first == held; });
                    if (held && held != m_queuePlaceholder) {
                        m_queueRows->removeWidget(held);
                        held->deleteLater();
                    }
                });
                m_queuePlaceholder = slot;
                slot->enter(true);
            } else {
                m_queuePlaceholder->enter(false);
            }
            m_queueRows->addWidget(m_queuePlaceholder);
            placedPlaceholder = true;
            continue;
        }
        const ActionTodo& todo = *row.todo();
        const QUuid id = todo.id;
        auto in = cardInputs(todo, DayPlanCardRole::task, handoff, canMutate);
        in.dragBehavior = DayPlanSelectedCardDragBehavior {
            [this, id, ids](double dy) {
                m_isDirectTaskDrag = true;
                if (m_inputs.setDraggingTodoID)
                    m_inputs.setDraggingTodoID(id);
                const auto t = DayPlanQueueRules::directDragTarget(id, dy, ids, m_inputs.isViewingToday());
                if (m_inputs.setDragTarget)
                    m_inputs.setDragTarget(t);
                refresh();
            },
            [this] {
                if (m_inputs.performDrop)
                    m_inputs.performDrop();
                m_isDirectTaskDrag = false;
                refresh();
            } };
        if (in.isEditable)
            in.moveInQueue = [this, id](int step) { moveTaskByKeys(id, step); };
        DayPlanTaskCard* card = reusedCard(m_cards.value(id), in);
        if (!card) {
            if (DayPlanTaskCard* old = m_cards.value(id)) {
                old->hide();
                old->deleteLater();
            }
            card = new DayPlanTaskCard(std::move(in), m_queue);
        }
        card->setDragging(dragging == id);
        card->setFlashed(flashed == id);
        card->setInsertionEdge(DayPlanQueueRules::directInsertionEdge(id, tasks, dragging, target, m_isDirectTaskDrag));
        card->show();
        cards.insert(id, card);
        m_queueRows->addWidget(card);
    }
    for (auto it = m_cards.begin(); it != m_cards.end(); ++it)
        if (it.value() && !cards.contains(it.key())) {
            it.value()->hide();
            it.value()->deleteLater();
        }
    m_cards = cards;
    if (!placedPlaceholder)
        retireSlot();
    std::erase_if(m_closingQueuePlaceholders, [](const auto& closing) { return closing.first.isNull(); });
    for (const auto& [closing, at] : m_closingQueuePlaceholders)
        m_queueRows->insertWidget(std::min(at, m_queueRows->count()), closing);
    auto* strip = new QWidget(m_queue);
    strip->setObjectName(QStringLiteral("dayPlanQueueEnd"));
    strip->setFixedHeight(10);
    m_queueRows->addWidget(strip);
    m_queueRows->addStretch(1);
    m_queue->update();
}

void DayPlanBoardView::moveTaskByKeys(const QUuid& id, int step)
{
    if (!m_inputs.isPlanEditable() || !m_inputs.setDraggingTodoID || !m_inputs.setDragTarget || !m_inputs.performDrop)
        return;
    const auto tasks = m_store.dayPlan().dayPlanTaskTodos(m_inputs.selectedDate(), m_store.calendar());
    const auto at = std::find_if(tasks.begin(), tasks.end(), [&](const ActionTodo& t) { return t.id == id; });
    if (at == tasks.end())
        return;
    const int to = int(at - tasks.begin()) + step;
    if (to < 0 || to >= int(tasks.size()))
        return;
    // The same road as a drop: the host places the todo at the index among the others.
    m_inputs.setDraggingTodoID(id);
    m_inputs.setDragTarget(DayPlanDragTarget::task(to));
    m_inputs.performDrop();
    refresh();
    // The moved card keeps the keyboard, so the next Alt+arrow moves it on.
    if (DayPlanTaskCard* card = m_cards.value(id); card && !card->isAncestorOf(QApplication::focusWidget()))
        if (QAbstractButton* edit = card->editButton())
            edit->setFocus(Qt::OtherFocusReason);
}

void DayPlanBoardView::refreshMargin()
{
    const auto width = DayPlanBoardLayout::writingMarginWidth(this->width(), m_inputs.displayMode());
    m_marginScroll->setVisible(width.has_value());
    m_gap->setVisible(true);
    const int room = width ? marginRingRoom : 0;
    m_dayRow->layout()->setContentsMargins(AppSpacing::x8 - room, 0, AppSpacing::x8 - cardShadowRoom, 0);
    m_gap->setMinimumWidth(AppSpacing::x6 - room - cardShadowRoom);
    if (width)
        m_marginScroll->setFixedWidth(*width + 2 * marginRingRoom);
    const bool today = m_inputs.isViewingToday();
    const bool noteAppears = today && !m_noteBuilt;
    m_note->setVisible(today);
    m_noteDivider->setVisible(today);
    m_readArea->setFixedHeight(int(DayPlanReminderReadLayout::height(height())));
    if (noteAppears)
        refreshReminderNote();
    sizeMorningField();
}

void DayPlanBoardView::sizeMorningField()
{
    const int width = DayPlanBoardLayout::writingMarginWidth(this->width(), m_inputs.displayMode()).value_or(180);
    const int fieldHeight = DayPlanMorningClearEditorLayout::height(m_morningClear, width);
    m_fieldBox->setFixedHeight(fieldHeight);
    m_morningEditor->setGeometry(0, 0, width, fieldHeight);
    m_morningPlaceholder->setVisible(m_morningClear.isEmpty() && !m_isMorningClearFocused);
}

void DayPlanBoardView::refreshReminderNote()
{
    const QString symbol = m_collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down");
    const QString help = m_collapsed ? QStringLiteral("展开每日提醒") : QStringLiteral("收起每日提醒");
    m_collapse->setSymbol(symbol);
    m_collapse->setToolTip(help);
    m_collapse->setAccessibleName(help);
    m_readArea->setVisible(!m_collapsed);
    m_noteBuilt = true;
    const QString& saved = m_reminder.savedValue;
    const QString placeholder = QStringLiteral("知行合一，写下想每天提醒自己的事或者原则");
    if (QWidget* old = m_readArea->takeWidget())
        old->deleteLater();
    QWidget* content = nullptr;
    if (saved.isEmpty()) {
        auto* label = DrawerPainting::label(placeholder, AppUIFontSize::body, QFont::Normal, AppColor::textFaint());
        label->setObjectName(QStringLiteral("reminderPlaceholder"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        content = label;
    } else {
        content = DayPlanReminderMarkdownContent::make(saved, nullptr);
    }
    setContent(m_readArea, transparent(content));
    m_readArea->setAccessibleDescription(
        saved.isEmpty() ? placeholder : DayPlanReminderMarkdownDocument(saved).accessibilityValue());
}

void DayPlanBoardView::toggleReminderCollapsed()
{
    m_collapsed = !m_collapsed;
    DayPlanSelfReminderPreference::setCollapsed(m_collapsed, m_store.userDefaults());
    refreshReminderNote();
}

void DayPlanBoardView::openReminderEditor()
{
    m_reminder = { m_reminder.savedValue, m_reminder.savedValue, true };
    m_reminderText->setValue(m_reminder.draftValue);
    m_reminderPlaceholder->setVisible(m_reminder.draftValue.isEmpty());
    layoutOverlay();
    m_scrim->show();
    m_scrim->raise();
    m_panel->show();
    m_panel->raise();
    fadeReminderEditor(1);
    QTimer::singleShot(0, m_reminderText, [editor = QPointer(m_reminderText)] {
        if (editor && editor->isVisible())
            editor->setFocus();
    });
}

void DayPlanBoardView::cancelReminderEditor()
{
    if (!m_reminder.isPresented)
        return;
    m_reminder = { m_reminder.savedValue, m_reminder.savedValue, false };
    fadeReminderEditor(0);
}

void DayPlanBoardView::confirmReminder()
{
    if (!m_reminder.isPresented)
        return;
    m_reminder.draftValue = m_reminderText->value();
    m_reminder = { m_reminder.draftValue, m_reminder.draftValue, false };
    DayPlanSelfReminderPreference::saveDailyReminder(m_reminder.draftValue, m_store.userDefaults());
    fadeReminderEditor(0);
    if (m_inputs.isViewingToday())
        refreshReminderNote();
}

void DayPlanBoardView::fadeReminderEditor(double target)
{
    if (m_reminderFade) {
        m_reminderFade->disconnect(this);
        m_reminderFade->stop();
        m_reminderFade->deleteLater();
        m_reminderFade = nullptr;
    }
    const auto apply = [this, target](double opacity) {
        m_reminderOpacity = opacity;
        for (QWidget* layer : { m_scrim, m_panel }) {
            if (layer == m_panel) {
                // The panel also grows from 0.985 about its centre as it fades in; its effect
                // casts the panel's shadow, during the fade and at rest.
                auto* effect = static_cast<ScaleFadeEffect*>(layer->graphicsEffect());
                effect->setOpacity(opacity);
                effect->setScale(reminderHiddenScale + (1 - reminderHiddenScale) * opacity);
                if (opacity == target) {
                    // The editor closing with the keyboard gives it to the button that opened it,
                    // before anything of another panel could take it.
                    if (target == 0 && layer->isAncestorOf(QApplication::focusWidget()) && m_edit->isVisible())
                        m_edit->setFocus(Qt::OtherFocusReason);
                    layer->setVisible(target > 0);
                }
                continue;
            }
            // The scrim draws through an effect only while it is between shown and gone.
            if (opacity == target) {
                layer->setGraphicsEffect(nullptr);
                layer->setVisible(target > 0);
                continue;
            }
            auto* effect = qobject_cast<QGraphicsOpacityEffect*>(layer->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(layer);
                layer->setGraphicsEffect(effect);
            }
            effect->setOpacity(opacity);
        }
    };
    if (ReducedMotion::isReduced() || m_reminderOpacity == target) {
        apply(target);
        return;
    }
    // Opening and closing the panel fade over an ease-out of 0.14 s.
    auto* fade = new QVariantAnimation(this);
    fade->setStartValue(m_reminderOpacity);
    fade->setEndValue(target);
    fade->setDuration(reminderFadeMs);
    fade->setEasingCurve(AppEasing::easeOut());
    connect(fade, &QVariantAnimation::valueChanged, this, [apply](const QVariant& v) { apply(v.toDouble()); });
    connect(fade, &QVariantAnimation::finished, this, [fade] { fade->deleteLater(); });
    m_reminderFade = fade;
    apply(m_reminderOpacity);
    fade->start();
}

void DayPlanBoardView::loadMorningText()
{
    m_morningClear = m_store.thoughts().morningThought(m_inputs.selectedDate(), m_store.calendar());
    // A loaded value is shown, never saved back: a failed load must not delete a stored thought.
    m_morningEditor->setValue(m_morningClear);
}

void DayPlanBoardView::morningEdited(const QString& text)
{
    m_morningClear = text;
    m_store.thoughts().saveMorningThought(text, m_inputs.selectedDate(), m_store.now(), m_store.calendar());
    sizeMorningField();
}

void DayPlanBoardView::focusMorningThoughtIfNeeded()
{
    const auto request = m_inputs.morningFocusRequestID ? m_inputs.morningFocusRequestID() : std::nullopt;
    if (!request || request == m_servedFocusRequest)
        return;
    m_servedFocusRequest = request;
    QTimer::singleShot(0, this, [this] {
        if (m_morningEditor->isVisible())
            m_morningEditor->focusOnPurpose();
        if (m_inputs.didFocusMorningThought)
            m_inputs.didFocusMorningThought();
        m_servedFocusRequest.reset();
    });
}

void DayPlanBoardView::buildNearby()
{
    if (QWidget* old = m_nearbyScroll->takeWidget())
        old->deleteLater();
    m_nearbyRows.clear();
    m_nearby = transparent(new QWidget);
    m_nearby->setObjectName(QStringLiteral("dayPlanNearbyLens"));
    auto* row = new QHBoxLayout(m_nearby);
    row->setContentsMargins(32, AppSpacing::x4, 32, 72);
    row->setSpacing(0);
    for (const QDateTime& day : DayPlanNearbyPresentation::dates(m_inputs.selectedDate(), m_store.calendar()))
        row->addWidget(nearbyColumn(day, m_nearby));
    row->addStretch(1);
    setContent(m_nearbyScroll, m_nearby);
}

QWidget* DayPlanBoardView::nearbyColumn(const QDateTime& day, QWidget* parent)
{
    const QDateTime now = m_store.now();
    const Calendar cal = m_store.calendar();
    const auto& directions = m_store.projects().direction().directions;
    const auto todos = DayPlanNearbyPresentation::todos(day, m_store.dayPlan().actionTodos(), cal);
    const auto preferred = m_inputs.preferredNearbyTodoID ? m_inputs.preferredNearbyTodoID(day) : std::nullopt;
    const QString label = DayPlanNearbyPresentation::shortLabel(day, now, cal);
    const QString dateLine = DayPlanNearbyPresentation::dateLine(day, now, cal);
    const bool isToday = cal.isSameDay(day, now);
    const bool isSelected = cal.isSameDay(day, m_inputs.selectedDate());
    const bool editable = DayPlanDatePresentation::isPlanEditable(day, now, cal);

    auto* column = new NearbyColumn(isToday, parent);
    column->setObjectName(QStringLiteral("nearbyColumn"));
    column->setProperty("dayKey", ActionFeedbackCalendar::dayKey(day, cal));
    column->setFixedWidth(DayPlanBoardLayout::nearbyColumnWidth);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(AppSpacing::x4, 0, AppSpacing::x4, AppSpacing::x4);
    stack->setSpacing(0);

    auto* header = transparent(new QWidget(column));
    header->setFixedHeight(64);
    header->setAccessibleName(label + QStringLiteral("，") + dateLine + QStringLiteral("，") + QString::number(todos.size())
        + QStringLiteral(" 项 Todo"));
    header->setAccessibleDescription(DayPlanNearbyPresentation::accessibilityPreview(todos, directions, preferred));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(AppSpacing::x2);
    auto* names = new QVBoxLayout;
    names->setSpacing(AppSpacing::x2);
    names->addWidget(DrawerPainting::label(label, AppUIFontSize::body, QFont::DemiBold, AppColor::textPrimary(), header));
    names->addWidget(DrawerPainting::label(dateLine, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), header));
    names->addStretch(1);
    headerRow->addLayout(names);
    // The row's spacing on both sides of a spacer of at least x2 (a spacer takes none of its own).
    headerRow->addSpacing(AppSpacing::x2 + AppSpacing::x2);
    headerRow->addStretch(1);
    QLabel* count = DrawerPainting::label(QString::number(todos.size()), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), header);
    count->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal, true));
    count->setObjectName(QStringLiteral("nearbyCount"));
    count->setContentsMargins(0, 2, 0, 0);
    headerRow->addWidget(count, 0, Qt::AlignTop);
    stack->addWidget(header);

    ShellButton::Look addLook = plainLook(editable ? AppColor::textSecondary() : AppColor::textFaint(), AppUIFontSize::caption, QFont::DemiBold);
    addLook.fill = editable ? AppColor::controlTrack() : [] { QColor c = AppColor::raisedSurface(); c.setAlphaF(0.32); return c; }();
    addLook.border = AppColor::borderSoft();
    addLook.iconSize = AppUIFontSize::caption;
    addLook.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    addLook.paddingLeft = AppSpacing::x3;
    addLook.paddingRight = AppSpacing::x3;
    addLook.fixedHeight = 34;
    addLook.disabledOpacity = 1.0;
    auto* add = new ShellButton(QStringLiteral("添加 Todo"), QStringLiteral("plus"), addLook, column);
    add->setObjectName(QStringLiteral("nearbyAdd"));
    KeyboardKeeper::markItemPart(
        add, QStringLiteral("nearby ") + ActionFeedbackCalendar::dayKey(day, cal), QStringLiteral("add"), KeyboardKeeper::Part::keeps);
    add->setEnabled(editable);
    add->setToolTip(editable ? QStringLiteral("为 ") + dateLine + QStringLiteral(" 添加 Todo") : QStringLiteral("过去日期不可添加 Todo"));
    add->setAccessibleDescription(editable ? dateLine : QStringLiteral("过去日期不可添加"));
    connect(add, &QAbstractButton::clicked, this, [this, day] {
        if (m_inputs.openNearbyComposer)
            m_inputs.openNearbyComposer(day);
    });
    stack->addWidget(add);
    stack->addSpacing(AppSpacing::x4);

    auto* rows = new QVBoxLayout;
    rows->setSpacing(AppSpacing::x2);
    for (const ActionTodo& todo : DayPlanNearbyPresentation::previewTodos(todos, preferred)) {
        const auto project = DayPlanProjectPresentation::make(todo, directions);
        QWidget* rowWidget = nullptr;
        if (editable) {
            auto* button = new DayPlanClickableArea(column);
            button->setToolTip(QStringLiteral("编辑 ") + todo.title);
            button->setAccessibleName(QStringLiteral("编辑 Todo，") + todo.title);
            button->setAccessibleDescription(QStringLiteral("Project：") + project.name);
            connect(button, &QAbstractButton::clicked, this, [this, todo, day] {
                if (m_inputs.editNearbyTodo)
                    m_inputs.editNearbyTodo(todo, day);
            });
            rowWidget = button;
            KeyboardKeeper::markItemPart(button, todo.id.toString(), QStringLiteral("edit"), KeyboardKeeper::Part::keeps);
            m_nearbyRows.insert(todo.id, button);
        } else {
            rowWidget = new QWidget(column);
            rowWidget->setAccessibleName(QStringLiteral("Todo，") + todo.title);
            rowWidget->setAccessibleDescription(QStringLiteral("过去日期，只读；Project：") + project.name);
        }
        rowWidget->setObjectName(QStringLiteral("nearbyTodoRow"));
        auto* inside = new QVBoxLayout(rowWidget);
        inside->setContentsMargins(0, 0, 0, 0);
        auto* box = new OutlinedBox(AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft(), rowWidget);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setMinimumHeight(70);
        auto* content = new QHBoxLayout(box);
        content->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
        content->setSpacing(AppSpacing::x3);
        auto* strip = DayPlanControls::colorBar(AppColor::projectColor(project.token), 3, 1.5, box);
        strip->setObjectName(QStringLiteral("nearbyTodoStrip"));
        strip->setFixedSize(3, 42);
        content->addWidget(strip, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::x2);
        const bool completed = todo.state == ActionTodoState::completed;
        QFont titleFont = DrawerPainting::font(AppUIFontSize::caption, QFont::Medium);
        titleFont.setStrikeOut(completed);
        // At most two lines, cut at the tail with an ellipsis; the name on one line, cut the same way.
        auto* title = new ClampedTextLabel(
            todo.title, titleFont, completed ? AppColor::textMuted() : AppColor::textSecondary(), 2);
        title->setObjectName(QStringLiteral("nearbyTodoTitle"));
        texts->addWidget(title);
        auto* name = new ClampedTextLabel(
            project.name, DrawerPainting::font(AppUIFontSize::micro, QFont::Normal), AppColor::textFaint(), 1);
        name->setObjectName(QStringLiteral("nearbyTodoProject"));
        texts->addWidget(name);
        texts->addStretch(1);
        content->addLayout(texts, 1);
        inside->addWidget(box);
        rows->addWidget(rowWidget);
    }
    stack->addLayout(rows);
    const int n = int(todos.size());
    if (n == 0) {
        QLabel* empty = DrawerPainting::label(QStringLiteral("留白"), AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), column);
        empty->setObjectName(QStringLiteral("nearbyEmpty"));
        empty->setMinimumHeight(70);
        empty->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        stack->addWidget(empty);
    } else if (n > 3) {
        stack->addSpacing(AppSpacing::x3);
        QLabel* more = DrawerPainting::label(QStringLiteral("另 %1 项").arg(n - 3), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), column);
        more->setObjectName(QStringLiteral("nearbyMore"));
        stack->addWidget(more);
    }
    if (const auto excerpt = DayPlanNearbyPresentation::morningThoughtExcerpt(m_store.thoughts().morningThought(day, cal))) {
        stack->addSpacing(AppSpacing::x5);
        auto* block = transparent(new QWidget(column));
        block->setObjectName(QStringLiteral("nearbyThought"));
        block->setAccessibleName(QStringLiteral("思绪"));
        block->setAccessibleDescription(*excerpt);
        auto* lines = new QVBoxLayout(block);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(AppSpacing::x2);
        auto* title = new QHBoxLayout;
        title->setSpacing(AppSpacing::x2);
        auto* sun = new QLabel(block);
        sun->setPixmap(AppIcons::symbol(QStringLiteral("sunrise"), AppColor::textFaint(), AppUIFontSize::micro, devicePixelRatioF()));
        title->addWidget(sun);
        title->addWidget(DrawerPainting::label(QStringLiteral("思绪"), AppUIFontSize::micro, QFont::DemiBold, AppColor::textFaint(), block));
        title->addStretch(1);
        lines->addLayout(title);
        // At most three lines, cut at the tail with an ellipsis, always as high as its lines.
        auto* text = new ClampedTextLabel(
            *excerpt, DrawerPainting::font(AppUIFontSize::caption, QFont::Normal), AppColor::textMuted(), 3);
        text->setObjectName(QStringLiteral("nearbyThoughtText"));
        lines->addWidget(text);
        stack->addWidget(block);
    }
    stack->addStretch(1);
    stack->addSpacing(AppSpacing::x6);
    ShellButton::Look enterLook = plainLook(AppColor::textMuted(), AppUIFontSize::caption, QFont::Medium);
    enterLook.iconSize = AppUIFontSize::micro;
    enterLook.iconAfterText = true;
    enterLook.alignment = Qt::AlignRight | Qt::AlignVCenter;
    enterLook.fixedHeight = 34;
    auto* enter = new ShellButton(QStringLiteral("进入这天"), QStringLiteral("arrow.right"), enterLook, column);
    enter->setObjectName(QStringLiteral("nearbyEnter"));
    enter->setToolTip(QStringLiteral("进入 ") + dateLine);
    enter->setCheckable(isSelected);
    enter->setChecked(isSelected);
    connect(enter, &QAbstractButton::clicked, this, [this, day] {
        if (m_inputs.selectDate)
            m_inputs.selectDate(day);
    });
    stack->addWidget(enter);
    return column;
}

void DayPlanBoardView::layoutOverlay()
{
    m_scrim->setGeometry(rect());
    const int panelWidth = int(DayPlanReminderEditorLayout::width(width()));
    const int panelHeight = m_panel->sizeHint().height();
    m_panel->setGeometry((width() - panelWidth) / 2, std::max(0, (height() - panelHeight) / 2), panelWidth, panelHeight);
}

void DayPlanBoardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutOverlay();
    if (m_inputs.displayMode() == DayPlanDisplayMode::day) {
        refreshMargin();
        if (m_queue) {
            const auto core = m_store.dayPlan().dayPlanCoreTodo(m_inputs.selectedDate(), m_store.calendar());
            const double dropHeight = DayPlanBoardLayout::taskDropMinimumHeight(
                height(), core.has_value(), m_store.dayPlan().dayPlanPersistenceIssue().has_value());
            m_queue->setMinimumHeight(int(std::max(dropHeight, m_inputs.draggingTodoID() ? 72.0 : 18.0)));
        }
        m_dayPanel->setMinimumHeight(std::max(0, height() - 32 - 72) + 32 + 72);
    }
}

void DayPlanBoardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    loadMorningText();
    refresh();
}

void DayPlanBoardView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_reminder.isPresented) {
        cancelReminderEditor();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DayPlanBoardView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_marginScroll->viewport() && event->type() == QEvent::Resize)
        refreshMargin();
    return QWidget::eventFilter(watched, event);
}
