#include "ui/todos/TodoControls.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/ShownTextFit.h"
#include "ui/controls/ButtonReturnKey.h"
#include "ui/controls/EdgeLine.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"
#include "ui/controls/PopupAnchor.h"

#include "app/timeline/TimelineStore.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    widget->setPalette(palette);
}

// The box behind the note editor: tint fill and a soft outline.
class NoteBox : public OutlinedBox {
public:
    explicit NoteBox(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::tint2(), AppColor::borderSoft(), parent)
    {
    }
};

// The note's editor, its text inset from the box's inner edge as the platform's editor insets it.
class NoteEditor : public QPlainTextEdit {
public:
    explicit NoteEditor(QWidget* parent)
        : QPlainTextEdit(parent)
    {
        // 5 in from either side and the first line 1 down; the placeholder starts where that line does.
        setViewportMargins(5, 1, 5, 1);
    }
};

} // namespace


// --- note field ---

TodoNoteField::TodoNoteField(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    column->addWidget(DrawerPainting::label(
        QStringLiteral("Note"), AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), this));
    m_box = new NoteBox(this);
    m_box->setFixedHeight(boxHeight);
    auto* inner = new QVBoxLayout(m_box);
    inner->setContentsMargins(AppSpacing::x3, AppSpacing::x3, AppSpacing::x3, AppSpacing::x3);
    m_editor = new NoteEditor(m_box);
    m_editor->setObjectName(QStringLiteral("todoNote"));
    m_editor->setAccessibleName(QStringLiteral("Todo Note"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setTabChangesFocus(true);
    m_editor->document()->setDocumentMargin(0);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    setTextColor(m_editor, AppColor::textPrimary());
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    inner->addWidget(m_editor);
    column->addWidget(m_box);
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_editor->viewport()->update();
        Q_EMIT textChanged();
    });
}

QString TodoNoteField::text() const { return m_editor->toPlainText(); }

void TodoNoteField::setText(const QString& text)
{
    if (text != m_editor->toPlainText())
        m_editor->setPlainText(text);
}

bool TodoNoteField::showsPlaceholder() const { return m_editor->toPlainText().isEmpty() && !m_editor->hasFocus(); }

bool TodoNoteField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_editor->viewport()->update();
    if (watched == m_editor->viewport() && event->type() == QEvent::Paint && showsPlaceholder()) {
        // Drawn over the empty editor where its first line begins; clicks go to the editor.
        QPainter painter(m_editor->viewport());
        painter.setFont(m_editor->font());
        painter.setPen(AppColor::textFaint());
        painter.drawText(QRectF(m_editor->viewport()->rect()), Qt::AlignLeft | Qt::AlignTop,
            QStringLiteral("记下进度、感受或下一步"));
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// --- buttons ---

namespace TodoButtons {

ShellButton* text(const QString& title, int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent)
{
    // A plain text button is as large as its text: no padding, its height the line's.
    ShellButton::Look look = ShellButton::plainLook(color, DrawerPainting::font(pixelSize, weight));
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = 0;
    auto* button = new ShellButton(title, QString(), look, parent);
    button->setAccessibleName(title);
    return button;
}

ShellButton* disclosure(const QString& label, bool expanded, QWidget* parent)
{
    ShellButton::Look look;
    look.foreground = AppColor::textMuted();
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    look.iconSize = 10;
    look.spacing = 6;
    // The chevron and the label alone: the keyboard's ring lies outside them.
    look.paddingLeft = look.paddingRight = 0;
    look.fixedHeight = 0;
    look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    auto* toggle = new ShellButton(
        label, expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), look, parent);
    toggle->setFixedWidth(toggle->sizeHint().width());
    return toggle;
}

ShellButton* symbol(const QString& symbol, int side, int glyph, const QColor& color, QWidget* parent)
{
    ShellButton::Look look = ShellButton::plainLook(color);
    look.iconSize = glyph;
    look.paddingLeft = 0;
    look.paddingRight = 0;
    look.fixedHeight = side;
    auto* button = new ShellButton(QString(), symbol, look, parent);
    button->setFixedSize(side, side);
    return button;
}

ShellButton* track(const QString& symbol, int glyph, const QColor& color, QWidget* parent)
{
    ShellButton* button = TodoButtons::symbol(symbol, 28, glyph, color, parent);
    ShellButton::Look look = button->look();
    look.fill = AppColor::controlTrack();
    look.fillHover = AppColor::controlSelected();
    look.fillPressed = AppColor::controlPressed();
    look.radius = AppRadius::small;
    button->setLook(look);
    return button;
}

ShellButton* sheetCancel(QWidget* parent)
{
    ShellButton* button = symbol(QStringLiteral("xmark"), 34, AppUIFontSize::body, AppColor::textMuted(), parent);
    button->setToolTip(QStringLiteral("取消"));
    button->setAccessibleName(QStringLiteral("取消"));
    button->setObjectName(QStringLiteral("sheetCancel"));
    return button;
}

ShellButton* sheetSave(QWidget* parent)
{
    ShellButton* button = symbol(QStringLiteral("checkmark"), 34, AppUIFontSize::body, AppColor::onAction(), parent);
    ShellButton::Look look = button->look();
    look.fill = AppColor::action();
    look.radius = AppRadius::small;
    button->setLook(look);
    button->setToolTip(QStringLiteral("保存"));
    button->setAccessibleName(QStringLiteral("保存"));
    button->setObjectName(QStringLiteral("sheetSave"));
    return button;
}

} // namespace TodoButtons

// --- choice popover ---

namespace {

// The popup's row: its whole rectangle takes the click.
class ChoiceRowButton : public QAbstractButton {
public:
    ChoiceRowButton(ChoicePopoverRow row, QWidget* parent)
        : QAbstractButton(parent)
        , m_row(std::move(row))
    {
        setText(m_row.title);
        setAccessibleName(m_row.title);
        setMinimumHeight(AppSpacing::x8);
    }
    const ChoicePopoverRow& row() const { return m_row; }
    QSize sizeHint() const override { return { 100, AppSpacing::x8 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A plain row: no fill under the pointer or the press.
        qreal x = AppSpacing::x2;
        const qreal mid = height() / 2.0;
        if (!m_row.mark.isEmpty()) {
            const QPixmap mark = AppIcons::symbol(m_row.mark, m_row.markColor, 12, devicePixelRatioF());
            painter.drawPixmap(QPointF(x, std::round(mid - 6)), mark);
            x += 12 + AppSpacing::x2;
        } else if (m_row.dot.isValid()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_row.dot);
            painter.drawEllipse(QRectF(x, mid - 3, 6, 6));
            x += 6 + AppSpacing::x2;
        }
        painter.setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
        painter.setPen(AppColor::textSecondary());
        const QFontMetrics metrics(painter.font());
        // The title ends the row's spacing before the flexible gap that ends the row, inside its inset.
        const qreal room = width() - x - AppSpacing::x2 - AppSpacing::x2;
        painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
            metrics.elidedText(m_row.title, Qt::ElideRight, int(room)));
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }

private:
    ChoicePopoverRow m_row;
};

class ChoicePopup : public QFrame {
public:
    ChoicePopup(QWidget* owner, int width)
        : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
        , m_owner(owner)
    {
        setObjectName(QStringLiteral("choicePopover"));
        setAttribute(Qt::WA_DeleteOnClose);
        // Only the rounded body and its arrow are painted.
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedWidth(width);
        auto* column = new QVBoxLayout(this);
        column->setSpacing(2);
        setArrowOnTop(true);
    }
    static constexpr int arrow = 7;
    // The arrow points up at the button's bottom edge from a popup below it, or down at its
    // top edge from one above it.
    void setArrowOnTop(bool onTop)
    {
        m_arrowOnTop = onTop;
        layout()->setContentsMargins(AppSpacing::x2, AppSpacing::x2 + (onTop ? arrow : 0), AppSpacing::x2,
            AppSpacing::x2 + (onTop ? 0 : arrow));
        reshape();
        update();
    }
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
        DrawerPainting::arrowPopover(painter, rect(), arrow, m_arrowX, m_arrowOnTop, AppColor::panel());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        reshape();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        // A press on the owning button closes the popup without reopening it.
        if (m_owner && QRect(m_owner->mapToGlobal(QPoint(0, 0)), m_owner->size())
                           .contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
        QFrame::mousePressEvent(event);
    }

private:
    void reshape()
    {
        DesktopCompositing::shapeWhereNotBlended(
            this, DrawerPainting::arrowPopoverPath(rect(), arrow, m_arrowX, m_arrowOnTop));
    }

    QPointer<QWidget> m_owner;
    qreal m_arrowX = 20;
    bool m_arrowOnTop = true;
};

} // namespace

ChoicePopoverButton::ChoicePopoverButton(int width, int popoverWidth, QWidget* parent)
    : QAbstractButton(parent)
    , m_width(width)
    , m_popoverWidth(popoverWidth)
{
    setFixedSize(width, 34);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &ChoicePopoverButton::toggle);
}

void ChoicePopoverButton::setLabel(const QString& text, const QColor& dot)
{
    setText(text);
    m_dot = dot;
    update();
}

void ChoicePopoverButton::toggle()
{
    if (isChoosing()) {
        m_popover->close();
        return;
    }
    openPopover();
}

void ChoicePopoverButton::openPopover()
{
    auto* popup = new ChoicePopup(this, m_popoverWidth);
    auto* column = static_cast<QVBoxLayout*>(popup->layout());
    const std::vector<ChoicePopoverRow> rows = m_rows ? m_rows() : std::vector<ChoicePopoverRow> {};
    QWidget* chosen = nullptr;
    for (const ChoicePopoverRow& row : rows) {
        if (row.separatorBefore) {
            column->addSpacing(AppSpacing::x1);
            column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), popup));
            column->addSpacing(AppSpacing::x1);
        }
        auto* button = new ChoiceRowButton(row, popup);
        column->addWidget(button);
        if (row.chosen)
            chosen = button;
        connect(button, &QAbstractButton::clicked, popup, [popup, choose = row.choose] {
            if (choose)
                choose();
            popup->close();
        });
    }
    popup->adjustSize();
    // Below the button, its arrow on the button's bottom edge; above it when the screen has
    // no room below.
    const QPoint topLeft = mapToGlobal(QPoint(0, 0));
    QPoint at(topLeft.x() + (width() - popup->width()) / 2, topLeft.y() + height() + 2);
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popup->width())));
        if (at.y() + popup->height() > area.bottom() + 1 && topLeft.y() - popup->height() - 2 >= area.top()) {
            popup->setArrowOnTop(false);
            at.setY(topLeft.y() - popup->height() - 2);
        }
    }
    popup->setArrowX(topLeft.x() + width() / 2.0 - at.x());
    popup->move(at);
    m_popover = popup;
    popup->show();
    PopupAnchor::takeKeyboard(popup, chosen);
}

void ChoicePopoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plain button on its track: the press changes nothing.
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::controlTrack(), QColor());
    FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    qreal x = 10;
    const qreal mid = height() / 2.0;
    if (m_dot.isValid()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_dot);
        painter.drawEllipse(QRectF(x, mid - 3, 6, 6));
        x += 6 + 9;
    }
    const int chevron = AppUIFontSize::micro;
    const qreal chevronX = width() - 10 - chevron;
    painter.setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
    painter.setPen(AppColor::textSecondary());
    const QFontMetrics metrics(painter.font());
    // The label's spacing of 9 on both sides of a gap of at least 4 before the chevron.
    const int room = int(chevronX - (9 + AppSpacing::x1 + 9) - x);
    painter.drawText(QRectF(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft,
        metrics.elidedText(text(), Qt::ElideRight, room));
    painter.drawPixmap(QPointF(chevronX, std::round(mid - chevron / 2.0)),
        AppIcons::symbol(QStringLiteral("chevron.down"), AppColor::textSecondary(), chevron, devicePixelRatioF()));
}

// --- project picker ---

ThemeProjectPicker::ThemeProjectPicker(TimelineStore& store, std::optional<QUuid> projectID, QWidget* parent)
    : ChoicePopoverButton(138, 220, parent)
    , m_store(store)
    , m_projectID(projectID)
{
    setObjectName(QStringLiteral("themeProjectPicker"));
    setToolTip(QStringLiteral("Project"));
    setAccessibleName(QStringLiteral("Project"));
    setRows([this] {
        std::vector<ChoicePopoverRow> rows;
        rows.push_back({ QStringLiteral("未分配"), AppColor::projectNeutral(), {}, {}, [this] { setProjectID(std::nullopt); } });
        bool first = true;
        for (const Theme& theme : TodoPanelsPresentation::offeredThemes(m_store.todayFlow().themes)) {
            rows.push_back({ theme.name, AppColor::projectColor(theme.colorToken), {}, {},
                [this, id = theme.id] { setProjectID(id); }, first });
            first = false;
        }
        return rows;
    });
    connect(&store, &TimelineStore::todayFlowChanged, this, &ThemeProjectPicker::refresh);
    refresh();
}

void ThemeProjectPicker::setProjectID(std::optional<QUuid> id)
{
    m_projectID = id;
    refresh();
    Q_EMIT projectChosen();
}

void ThemeProjectPicker::refresh()
{
    const auto selected = TodoPanelsPresentation::theme(m_store.todayFlow().themes, m_projectID, false);
    setLabel(selected ? selected->name : QStringLiteral("未分配"),
        selected ? AppColor::projectColor(selected->colorToken) : AppColor::projectNeutral());
}

// --- bucket button ---

BacklogBucketButton::BacklogBucketButton(BacklogBucket bucket, QWidget* parent)
    : ChoicePopoverButton(120, 180, parent)
    , m_bucket(bucket)
{
    setObjectName(QStringLiteral("backlogBucketButton"));
    setToolTip(QStringLiteral("时间桶"));
    setAccessibleName(QStringLiteral("时间桶"));
    setRows([this] {
        std::vector<ChoicePopoverRow> rows;
        for (BacklogBucket b : { BacklogBucket::thisMonth, BacklogBucket::nextMonth, BacklogBucket::someday }) {
            const bool chosen = b == m_bucket;
            rows.push_back({ sectionTitle(b), {},
                chosen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                chosen ? AppColor::textPrimary() : AppColor::textFaint(), [this, b] { setBucket(b); }, false, chosen });
        }
        return rows;
    });
    setLabel(sectionTitle(bucket));
}

void BacklogBucketButton::setBucket(BacklogBucket bucket)
{
    m_bucket = bucket;
    setLabel(sectionTitle(bucket));
}

// --- icon menus ---

namespace {

void shapeMenuButton(QToolButton* button)
{
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    // The symbol at the body size, 13, in its 20-point frame; the keyboard's ring around it.
    button->setIconSize(QSize(AppUIFontSize::body, AppUIFontSize::body));
    button->setFixedSize(20, 20);
    button->setFocusPolicy(Qt::TabFocus);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 0; background: transparent; border: none; }"
                                         "QToolButton::menu-indicator { image: none; width: 0; }"));
    FocusRingOverlay::attach(button, 4);
}

QMenu* styledMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                                       "QMenu::item { padding: 5px 16px 5px 8px; border-radius: 4px; }"
                                       "QMenu::item:selected { background: %4; }"
                                       "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
                            .arg(AppColor::panel().name(), AppColor::textSecondary().name(),
                                AppColor::controlBorder().name(), AppColor::controlSelected().name()));
    PopupAnchor::startOnChosenEntry(menu);
    return menu;
}

} // namespace

ProjectMenu::ProjectMenu(TimelineStore& store, std::optional<QUuid> projectID, QWidget* parent)
    : QToolButton(parent)
    , m_store(store)
    , m_projectID(projectID)
{
    setObjectName(QStringLiteral("projectMenu"));
    shapeMenuButton(this);
    setToolTip(QStringLiteral("Project"));
    setAccessibleName(QStringLiteral("Project"));
    setMenu(styledMenu(this));
    connect(menu(), &QMenu::aboutToShow, this, &ProjectMenu::rebuildMenu);
    rebuildMenu();
    setProjectID(projectID);
}

void ProjectMenu::setProjectID(std::optional<QUuid> id)
{
    m_projectID = id;
    setIcon(AppIcons::symbolIcon(id ? QStringLiteral("cube.fill") : QStringLiteral("cube"), AppColor::textSecondary(), AppUIFontSize::body));
}

void ProjectMenu::rebuildMenu()
{
    QMenu* list = menu();
    list->clear();
    list->addAction(QStringLiteral("未设置"), this, [this] { setProjectID(std::nullopt); });
    for (const Theme& theme : TodoPanelsPresentation::offeredThemes(m_store.todayFlow().themes))
        list->addAction(theme.name, this, [this, id = theme.id] { setProjectID(id); });
}

RecurrenceMenu::RecurrenceMenu(std::optional<ActionTodoRecurrenceSchedule> schedule, QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("recurrenceMenu"));
    shapeMenuButton(this);
    setAccessibleName(QStringLiteral("重复"));
    setMenu(styledMenu(this));
    // Rebuilt as it opens, never while one of its actions runs.
    connect(menu(), &QMenu::aboutToShow, this, &RecurrenceMenu::rebuildMenu);
    setSchedule(std::move(schedule));
    rebuildMenu();
}

void RecurrenceMenu::setSchedule(std::optional<ActionTodoRecurrenceSchedule> schedule)
{
    m_schedule = std::move(schedule);
    setIcon(AppIcons::symbolIcon(TodoPanelsPresentation::recurrenceSymbol(m_schedule), AppColor::textSecondary(), AppUIFontSize::body));
    setToolTip(TodoPanelsPresentation::recurrenceHelp(m_schedule));
}

void RecurrenceMenu::rebuildMenu()
{
    QMenu* list = menu();
    list->clear();
    list->addAction(QStringLiteral("不重复"), this, [this] { setSchedule(std::nullopt); });
    list->addAction(QStringLiteral("每天"), this, [this] { setSchedule(ActionTodoRecurrenceSchedule::daily()); });
    list->addSeparator();
    for (int weekday : TodoPanelsPresentation::weekdaysMondayFirst) {
        const bool chosen = TodoPanelsPresentation::isWeekdayChosen(m_schedule, weekday);
        QAction* action = list->addAction(
            AppIcons::symbolIcon(chosen ? QStringLiteral("checkmark") : QStringLiteral("circle"), AppColor::textSecondary(), AppUIFontSize::body),
            weekdayName(weekday));
        connect(action, &QAction::triggered, this,
            [this, weekday] { setSchedule(TodoPanelsPresentation::toggledWeekday(m_schedule, weekday)); });
    }
}

// --- markers ---

OccurrenceMarkersRow::OccurrenceMarkersRow(QWidget* parent)
    : QWidget(parent)
{
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(AppSpacing::x2);
}

void OccurrenceMarkersRow::setMarkers(const std::vector<TodoPanelsPresentation::OccurrenceMarker>& markers)
{
    if (markers == m_markers && m_row->count() > 0)
        return;
    m_markers = markers;
    while (QLayoutItem* item = m_row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& marker : markers) {
        auto* dot = new QLabel(this);
        dot->setPixmap(AppIcons::symbol(marker.symbol, AppColor::textMuted(), 9, devicePixelRatioF()));
        dot->setFixedSize(9, 9);
        dot->setToolTip(marker.help);
        dot->setAccessibleName(marker.accessibleName);
        dot->setObjectName(QStringLiteral("occurrenceMarker"));
        m_row->addWidget(dot);
    }
    m_row->addStretch(1);
}

// --- editor sheet frame ---

TodoEditorSheetFrame::TodoEditorSheetFrame(const QString& placeholder, QWidget* parent)
    : QWidget(parent)
{
    // Return saves, whichever control has the keyboard (keyPressEvent).
    ButtonReturnKey::keepFor(this);
    setFixedWidth(560);
    setAttribute(Qt::WA_StyledBackground, false);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, AppSpacing::x5, 22, 18);
    column->setSpacing(0);

    // The field, 2 in from the sides and 12 above the area's bottom rule, centred in 60.
    auto* titleArea = new EdgeLine(false, AppColor::border(), this);
    titleArea->setFixedHeight(60);
    auto* titleColumn = new QVBoxLayout(titleArea);
    titleColumn->setContentsMargins(2, 0, 2, 0);
    titleColumn->setSpacing(0);
    titleColumn->addStretch(1);
    m_title = new QLineEdit(titleArea);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    m_title->setPlaceholderText(placeholder);
    m_title->setAccessibleName(placeholder);
    m_title->setFrame(false);
    m_title->setFont(DrawerPainting::font(19, QFont::Medium));
    m_title->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    setTextColor(m_title, AppColor::textPrimary());
    titleColumn->addWidget(m_title);
    titleColumn->addSpacing(AppSpacing::x3);
    titleColumn->addStretch(1);
    column->addWidget(titleArea);

    column->addSpacing(AppSpacing::x4);
    m_note = new TodoNoteField(this);
    column->addWidget(m_note);
    m_middle = new QVBoxLayout;
    m_middle->setContentsMargins(0, 0, 0, 0);
    m_middle->setSpacing(0);
    column->addLayout(m_middle);

    column->addSpacing(AppSpacing::x4);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(10);
    m_pickers = new QHBoxLayout;
    m_pickers->setContentsMargins(0, 0, 0, 0);
    m_pickers->setSpacing(10);
    bottom->addLayout(m_pickers);
    // The row's 10 on both sides of a gap of at least 12 (a spacer takes none of its own).
    bottom->addSpacing(AppSpacing::x3 + 10);
    bottom->addStretch(1);
    m_trailing = new QHBoxLayout;
    m_trailing->setContentsMargins(0, 0, 0, 0);
    m_trailing->setSpacing(10);
    bottom->addLayout(m_trailing);
    m_cancel = TodoButtons::sheetCancel(this);
    m_save = TodoButtons::sheetSave(this);
    bottom->addWidget(m_cancel);
    bottom->addWidget(m_save);
    column->addLayout(bottom);

    connect(m_title, &QLineEdit::returnPressed, this, &TodoEditorSheetFrame::saveRequested);
    connect(m_save, &QAbstractButton::clicked, this, &TodoEditorSheetFrame::saveRequested);
    connect(m_cancel, &QAbstractButton::clicked, this, &TodoEditorSheetFrame::cancelRequested);
}

void TodoEditorSheetFrame::addTrailing(QWidget* widget) { m_trailing->addWidget(widget); }

void TodoEditorSheetFrame::focusTitleSoon()
{
    QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
}

void TodoEditorSheetFrame::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::medium, AppColor::controlSelected(), AppColor::border());
}

void TodoEditorSheetFrame::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

void TodoEditorSheetFrame::keyPressEvent(QKeyEvent* event)
{
    // Return is the sheet's default action outside the note; the title handles its own
    // (a line edit passes the key on after it).
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_save->isEnabled()
        && !m_title->hasFocus()) {
        Q_EMIT saveRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- sheets ---

namespace TodoSheets {

namespace {
const char* keyProperty = "todoSheetKey";
}

QWidget* openSheet(QWidget* anchor, const QString& key)
{
    if (!anchor)
        return nullptr;
    for (auto* host : anchor->window()->findChildren<WindowSheetHost*>(Qt::FindDirectChildrenOnly)) {
        QWidget* sheet = host->sheet();
        // A dismissed host hides at once and goes later: it no longer holds the sheet.
        if (sheet && !host->isHidden() && sheet->property(keyProperty).toString() == key && sheet->property("todoSheetAnchor").value<QObject*>() == anchor)
            return sheet;
    }
    return nullptr;
}

QWidget* present(QWidget* anchor, const QString& key, QWidget* sheet, bool drawsCard)
{
    if (QWidget* open = openSheet(anchor, key)) {
        sheet->deleteLater();
        return open;
    }
    sheet->setProperty(keyProperty, key);
    sheet->setProperty("todoSheetAnchor", QVariant::fromValue<QObject*>(anchor));
    WindowSheetHost::Options options;
    options.drawsCard = drawsCard;
    WindowSheetHost::present(anchor, sheet, options);
    return sheet;
}

void confirm(QWidget* anchor, const QString& title, const QString& message, const QString& destructive,
    std::function<void()> onConfirm)
{
    auto* dialog = new QWidget;
    dialog->setObjectName(QStringLiteral("todoConfirmation"));
    dialog->setFixedWidth(320);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x4);
    column->setSpacing(AppSpacing::x2);
    column->addWidget(DrawerPainting::label(title, AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), dialog));
    QLabel* text = DrawerPainting::label(message, AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), dialog);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(AppSpacing::x3);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ShellButton* cancel = TodoButtons::text(QStringLiteral("取消"), AppUIFontSize::meta, QFont::Medium, AppColor::textSecondary(), dialog);
    ShellButton* end = TodoButtons::text(destructive, AppUIFontSize::meta, QFont::Medium, AppColor::danger(), dialog);
    end->setObjectName(QStringLiteral("confirmDestructive"));
    for (ShellButton* button : { cancel, end }) {
        ShellButton::Look look = button->look();
        look.fixedHeight = 28;
        look.paddingLeft = look.paddingRight = 12;
        // The dialog's push buttons darken while pressed; the pointer over them changes nothing.
        look.fill = AppColor::controlTrack();
        look.fillPressed = AppColor::controlPressed();
        button->setLook(look);
        row->addWidget(button);
    }
    column->addLayout(row);
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { WindowSheetHost::dismiss(dialog); });
    QObject::connect(end, &QAbstractButton::clicked, dialog, [dialog, onConfirm = std::move(onConfirm)] {
        WindowSheetHost::dismiss(dialog);
        if (onConfirm)
            onConfirm();
    });
    WindowSheetHost::present(anchor, dialog);
    cancel->setFocus();
}

} // namespace TodoSheets

// --- small pieces ---

void TopRuleWidget::paintEvent(QPaintEvent*)
{
    if (!m_shows)
        return;
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), AppColor::borderSoft());
}

TodoCardWidget::TodoCardWidget(QWidget* parent)
    : QWidget(parent)
{
}

void TodoCardWidget::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::small, AppColor::raisedSurface(), AppColor::borderSoft());
}

void TodoCardWidget::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

namespace TodoLabels {

namespace {
// Struck through in its own colour, drawn over the text since a struck font would draw the
// line in the text's colour.
class ProcessedTitle final : public QLabel {
public:
    ProcessedTitle(const QString& text, bool struck, QWidget* parent)
        : QLabel(parent)
        , m_struck(struck)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Where the room runs out the title ends in "…", never cut inside a glyph.
        QPainter painter(this);
        const QRect area = contentsRect();
        const QString shown = ShownTextFit::elided(fontMetrics(), text(), Qt::ElideRight, area.width());
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
        if (!m_struck)
            return;
        const QFontMetricsF metrics(font());
        const double y = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent() - metrics.strikeOutPos();
        const double width = std::min<double>(area.width(), metrics.horizontalAdvance(shown));
        painter.setPen(QPen(AppColor::textFaint(), std::max(1.0, metrics.lineWidth())));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.left() + width, y));
    }

private:
    bool m_struck;
};
} // namespace

QLabel* processedTitle(const QString& text, bool struck, QWidget* parent)
{
    auto* title = new ProcessedTitle(text, struck, parent);
    title->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, AppColor::textMuted());
    title->setPalette(palette);
    title->setProperty("struck", struck);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setMaximumWidth(int(std::ceil(QFontMetricsF(title->font()).horizontalAdvance(text))) + 1);
    return title;
}

QLabel* symbol(const QString& name, const QColor& color, int size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(AppIcons::symbol(name, color, size, parent ? parent->devicePixelRatioF() : 1.0));
    label->setFixedSize(size, size);
    label->setProperty("symbol", name);
    return label;
}

namespace {
class Dot : public QWidget {
public:
    Dot(const QColor& color, QWidget* parent)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedSize(6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};
} // namespace

QWidget* dot(const QColor& color, QWidget* parent) { return new Dot(color, parent); }

} // namespace TodoLabels
