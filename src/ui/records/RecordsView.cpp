#include "ui/records/RecordsView.h"

#include "core/StorageProblem.h"

#include "app/store/AppStore.h"
#include "core/TimeBlockLabel.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/controls/AppCalendar.h"
#include "ui/controls/ArrowPopup.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/records/RecordsEventModel.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppUIFontSize.h"

#include <QLocale>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace RecordsStatusPresentation {

QColor dotColor(const ActivityCaptureStatus& status)
{
    if (!status.isRunning)
        return AppColor::textFaint();
    // Capture that runs while nothing it records is saved is no success: the dot warns, as
    // every other place that shows the recording state does.
    if (status.access == ActivityCaptureAccess::limited || StorageProblems::causeOf(status))
        return AppColor::warning();
    return AppColor::success();
}

std::optional<QString> lastCaptureText(const ActivityCaptureStatus& status, const RecordsListFormat& format)
{
    if (!status.lastCapturedAt)
        return std::nullopt;
    return QStringLiteral("· 最近记录 ") + format.time(*status.lastCapturedAt);
}

} // namespace RecordsStatusPresentation

namespace {

// The list shows the keyboard on its current event row (the delegate's ring); with no event
// to stand on (an empty day), around the list itself.
class RecordsList final : public QListView {
public:
    using QListView::QListView;

protected:
    // Qt reads the current row as focused whether or not the list has the keyboard, so a
    // screen reader would hear a row keep it after Tab left: the list lets go of its current
    // row while the keyboard is elsewhere and takes it back on return. A menu opened from the
    // row, or another window, only borrows the keyboard and keeps it.
    void focusOutEvent(QFocusEvent* event) override
    {
        const Qt::FocusReason reason = event->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && currentIndex().isValid()) {
            m_keptRow = QPersistentModelIndex(currentIndex());
            selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        }
        QListView::focusOutEvent(event);
        viewport()->update(); // the ring reaches beyond the row Qt repaints
    }
    void focusInEvent(QFocusEvent* event) override
    {
        if (!currentIndex().isValid() && m_keptRow.isValid())
            selectionModel()->setCurrentIndex(m_keptRow, QItemSelectionModel::NoUpdate);
        m_keptRow = QPersistentModelIndex();
        QListView::focusInEvent(event);
        viewport()->update();
    }

    void paintEvent(QPaintEvent* event) override
    {
        QListView::paintEvent(event);
        const QModelIndex current = currentIndex();
        const bool onEvent
            = current.data(RecordsEventModel::RowKindRole).toInt() == int(RecordsEventModel::RowKind::event);
        if (!FocusRing::shows(this))
            return;
        QPainter painter(viewport());
        if (onEvent) {
            // The keyboard's row, where Return opens the pill's menu: its ring is drawn over all
            // the rows, as the rows below would cover its lower side.
            FocusRing::stroke(painter, QRectF(RecordsEventDelegate::eventShape(visualRect(current), current)),
                RecordsEventDelegate::eventShapeRadius);
            return;
        }
        // Along the list's own edge, inside it: its rows reach both sides.
        constexpr qreal in = FocusRing::outset;
        FocusRing::stroke(painter, QRectF(viewport()->rect()).adjusted(in, in, -in, -in), AppRadius::small - in);
    }

    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QListView::currentChanged(current, previous);
        // The ring reaches beyond its row into the rows beside it.
        constexpr int reach = FocusRing::outset + 1;
        for (const QModelIndex& index : { current, previous }) {
            if (index.isValid())
                viewport()->update(visualRect(index).adjusted(0, -reach, 0, reach));
        }
    }

private:
    QPersistentModelIndex m_keptRow;
};

constexpr int pageInset = 28;

class Track : public OutlinedBox {
public:
    explicit Track(int radius, QWidget* parent)
        : OutlinedBox(radius, AppColor::controlTrack(), AppColor::controlBorder(), parent)
    {
    }
};

class Dot : public QWidget {
public:
    using QWidget::QWidget;
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(rect());
    }
};

ShellButton* dateButton(const QString& symbol, const QString& help, QWidget* parent)
{
    ShellButton::Look look = ShellButton::plainLook(AppColor::textSecondary());
    look.iconSize = 13;
    look.paddingLeft = look.paddingRight = 14;
    look.fixedHeight = 34;
    look.radius = 7;
    auto* button = new ShellButton(QString(), symbol, look, parent);
    button->setFixedSize(42, 34);
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

RecordsView::RecordsView(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_format(std::make_unique<RecordsListFormat>(RecordsListFormat::interfaceLocale, store.calendar().timeZoneId()))
{
    setObjectName(QStringLiteral("recordsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto* header = new QWidget(this);
    header->setFixedHeight(74);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(pageInset, 0, pageInset, 0);
    headerRow->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    titles->addStretch(1);
    titles->addWidget(
        DrawerPainting::label(QStringLiteral("记录"), 19, QFont::DemiBold, AppColor::textPrimary(), header));
    m_dateLabel = DrawerPainting::label(QString(), 13, QFont::Normal, AppColor::textMuted(), header);
    titles->addWidget(m_dateLabel);
    titles->addStretch(1);
    headerRow->addLayout(titles);
    // The row's 16 on both sides of a spacer of at least 16 (a spacer takes none of its own).
    headerRow->addSpacing(16 + 16);
    headerRow->addStretch(1);
    auto* control = new Track(7, header);
    control->setFixedHeight(34);
    auto* controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    controlRow->setSpacing(0);
    m_previous = dateButton(QStringLiteral("chevron.left"), QStringLiteral("前一天"), control);
    m_calendarButton = dateButton(QStringLiteral("calendar"), QStringLiteral("选择日期"), control);
    m_next = dateButton(QStringLiteral("chevron.right"), QStringLiteral("后一天"), control);
    controlRow->addWidget(m_previous);
    controlRow->addWidget(m_calendarButton);
    controlRow->addWidget(m_next);
    headerRow->addWidget(control);
    headerColumn->addLayout(headerRow, 1);
    // Drawn over the bottom edge: the row is centred in the whole 74.
    new OverlaidLine(header, AppColor::border(), Qt::BottomEdge);
    column->addWidget(header);
    connect(m_previous, &QAbstractButton::clicked, this, [this] { selectDay(-1); });
    connect(m_next, &QAbstractButton::clicked, this, [this] { selectDay(1); });
    connect(m_calendarButton, &QAbstractButton::clicked, this, &RecordsView::toggleCalendar);

    // Search and status.
    auto* block = new QVBoxLayout;
    block->setContentsMargins(pageInset, 18, pageInset, 18);
    block->setSpacing(14);
    auto* search = new Track(7, this);
    search->setFixedHeight(38);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(13, 0, 13, 0);
    searchRow->setSpacing(10);
    auto* glass = new QLabel(search);
    glass->setPixmap(
        AppIcons::symbol(QStringLiteral("magnifyingglass"), AppColor::textFaint(), 13, devicePixelRatioF()));
    searchRow->addWidget(glass);
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("records-search"));
    m_search->setPlaceholderText(QStringLiteral("搜索 App、窗口标题或网站"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setFrame(false);
    m_search->setFont(DrawerPainting::font(13, QFont::Normal));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                .arg(AppColor::textPrimary().name()));
    searchRow->addWidget(m_search, 1);
    block->addWidget(search);
    auto* statusColumn = new QVBoxLayout;
    statusColumn->setSpacing(7);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(9);
    auto* dot = new Dot(this);
    dot->setFixedSize(7, 7);
    m_dot = dot;
    statusRow->addWidget(dot);
    statusRow->addWidget(
        DrawerPainting::label(QStringLiteral("记录状态："), 12, QFont::Normal, AppColor::textMuted(), this));
    m_status = DrawerPainting::label(QString(), 12, QFont::Normal, AppColor::textSecondary(), this);
    m_status->setObjectName(QStringLiteral("records-status"));
    statusRow->addWidget(m_status);
    m_lastCapture = DrawerPainting::label(QString(), 12, QFont::Normal, AppColor::textFaint(), this);
    m_lastCapture->setObjectName(QStringLiteral("records-last-capture"));
    statusRow->addWidget(m_lastCapture);
    statusRow->addStretch(1);
    statusColumn->addLayout(statusRow);
    m_error = DrawerPainting::label(QString(), 12, QFont::Normal, AppColor::warning(), this);
    m_error->setObjectName(QStringLiteral("records-category-error"));
    statusColumn->addWidget(m_error);
    block->addLayout(statusColumn);
    column->addLayout(block);
    column->addWidget(DrawerPainting::hairline(AppColor::border(), this));

    // The list.
    m_model = new RecordsEventModel(this);
    m_delegate = new RecordsEventDelegate(this);
    m_list = new RecordsList(this);
    m_list->setObjectName(QStringLiteral("records-list"));
    m_list->setAccessibleName(QStringLiteral("记录"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::StrongFocus); // rows by arrow keys, a row's menu by Return
    m_list->installEventFilter(this);
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->setStyleSheet(
        QStringLiteral("QListView { background: %1; border: none; }").arg(AppColor::panel().name()));
    // The dark scheme's automatic scroll indicator, not Qt's bar with its arrows.
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new OverlayScrollBar(m_list);
    column->addWidget(m_list, 1);
    connect(m_delegate, &RecordsEventDelegate::pillClicked, this, &RecordsView::openCategoryMenu);

    connect(m_search, &QLineEdit::textChanged, this, &RecordsView::scheduleRender);
    for (auto signal : { &TimelineStore::capturedActivityEventsChanged, &TimelineStore::activityCaptureStatusChanged,
             &TimelineStore::todayFlowChanged })
        connect(&m_store.timeline(), signal, this, &RecordsView::scheduleRender);
    for (auto signal : { &SettingsStore::appCategoryCatalogChanged, &SettingsStore::appCategorySaveErrorChanged })
        connect(&m_store.settings(), signal, this, &RecordsView::scheduleRender);
    render();
}

RecordsView::~RecordsView() = default;

void RecordsView::setSearchText(const QString& text) { m_search->setText(text); }
QString RecordsView::searchText() const { return m_search->text(); }

void RecordsView::scheduleRender()
{
    if (m_renderScheduled)
        return;
    m_renderScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_renderScheduled)
            render();
    });
}

void RecordsView::flush()
{
    if (m_renderScheduled)
        render();
}

void RecordsView::render()
{
    m_renderScheduled = false;
    const Calendar calendar = m_store.calendar();
    // The zone may change while the program runs: the formats follow.
    if (m_format->timeZoneId() != calendar.timeZoneId())
        m_format = std::make_unique<RecordsListFormat>(RecordsListFormat::interfaceLocale, calendar.timeZoneId());
    const ActivityCaptureStatus& status = m_store.timeline().activityCaptureStatus();
    const QDateTime now = status.lastCapturedAt.value_or(m_store.now());
    const auto& events = m_store.timeline().capturedActivityEvents();
    auto items
        = RecordsListProjector::project(events, searchText(), now, m_store.settings().appCategoryCatalog(), *m_format);
    const QString dateText = m_format->date(m_store.timeline().todayFlow().date);
    m_dateLabel->setText(dateText);
    m_model->setContent(std::move(items), !events.empty(), !searchText().trimmed().isEmpty(), dateText,
        StorageProblems::shownFor(m_store.timeline().activityCaptureStatus()));

    static_cast<Dot*>(m_dot)->color = RecordsStatusPresentation::dotColor(status);
    m_dot->update();
    m_status->setText(status.displayText());
    const auto lastCapture = RecordsStatusPresentation::lastCaptureText(status, *m_format);
    m_lastCapture->setVisible(lastCapture.has_value());
    m_lastCapture->setText(lastCapture.value_or(QString()));
    const auto& error = m_store.settings().appCategorySaveError();
    m_error->setVisible(error.has_value());
    m_error->setText(error.value_or(QString()));
    m_next->setEnabled(canSelectNextDay());
}

QDate RecordsView::shownCivilDate() const
{
    const auto f = m_store.calendar().fields(m_store.timeline().todayFlow().date);
    return QDate(f.year, f.month, f.day);
}

QDate RecordsView::todayCivilDate() const
{
    const auto f = m_store.calendar().fields(m_store.now());
    return QDate(f.year, f.month, f.day);
}

bool RecordsView::canSelectNextDay() const { return shownCivilDate() < todayCivilDate(); }

void RecordsView::selectDay(int offset)
{
    const Calendar calendar = m_store.calendar();
    const QDateTime target = calendar.addingDays(offset, m_store.timeline().todayFlow().date);
    if (!target.isValid() || calendar.startOfDay(target) > calendar.startOfDay(m_store.now()))
        return;
    m_store.timeline().selectZedeRiviDay(target, m_store.now(), calendar);
}

bool RecordsView::chooseDate(const QDate& civilDate)
{
    if (!civilDate.isValid() || civilDate > todayCivilDate())
        return false;
    const Calendar calendar = m_store.calendar();
    const auto date = calendar.date(civilDate.year(), civilDate.month(), civilDate.day());
    if (!date)
        return false;
    m_store.timeline().selectZedeRiviDay(*date, m_store.now(), calendar);
    if (m_calendarPopup)
        m_calendarPopup->close();
    return true;
}

void RecordsView::toggleCalendar()
{
    if (m_calendarPopup) {
        m_calendarPopup->close();
        return;
    }
    auto* picker = new AppCalendar(AppColor::raisedSurface());
    picker->setObjectName(QStringLiteral("records-calendar"));
    picker->setAccessibleName(QStringLiteral("日期"));
    picker->setMaximumDate(todayCivilDate());
    picker->setToday(todayCivilDate());
    picker->setSelectedDate(shownCivilDate());
    connect(picker, &QCalendarWidget::clicked, this, [this](const QDate& date) { chooseDate(date); });
    connect(picker, &QCalendarWidget::activated, this, [this](const QDate& date) { chooseDate(date); });
    // Below the calendar button, its arrow on the button's bottom edge.
    auto* popup = new ArrowPopup(m_calendarButton, picker, 14, AppColor::raisedSurface());
    popup->setObjectName(QStringLiteral("recordsCalendarPopup"));
    popup->open(0, picker);
    m_calendarPopup = popup;
}

QMenu* RecordsView::buildCategoryMenu(int row, QWidget* parent)
{
    const RecordsListItem* item = m_model->item(row);
    if (!item || !RecordsRowPresentation::offersCategoryMenu(*item))
        return nullptr;
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("records-category-menu"));
    menu->setStyleSheet(QStringLiteral(
        "QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; padding: 4px; }"
        "QMenu::item { padding: 6px 20px 6px 28px; border-radius: 5px; }"
        "QMenu::item:selected { background: %4; color: %5; }"
        "QMenu::separator { height: 1px; background: %3; margin: 4px 8px; }")
                            .arg(AppColor::raisedSurface().name(), AppColor::textSecondary().name(),
                                AppColor::controlBorder().name(), AppColor::controlSelected().name(),
                                AppColor::textPrimary().name()));
    const AppCategoryIdentity identity = *item->categoryIdentity;
    const AppCategoryAssignment category = *item->category;
    // The current label carries our checkmark symbol beside its title; the others the title alone.
    const QIcon checkmark = AppIcons::symbolIcon(QStringLiteral("checkmark"), AppColor::textSecondary(), 13);
    QAction* chosen = nullptr;
    for (TimeBlockLabel label : selectableTimeBlockLabels) {
        QAction* action = category.label == label ? menu->addAction(checkmark, directionDisplayName(label))
                                                  : menu->addAction(directionDisplayName(label));
        if (category.label == label)
            chosen = action;
        connect(action, &QAction::triggered, this,
            [this, identity, label] { m_store.settings().setAppCategory(label, identity); });
    }
    if (category.isPersonal) {
        menu->addSeparator();
        QAction* reset = menu->addAction(
            AppIcons::symbolIcon(QStringLiteral("arrow.uturn.backward"), AppColor::textSecondary(), 13),
            QStringLiteral("恢复自动判断"));
        reset->setObjectName(QStringLiteral("records-category-reset"));
        connect(reset, &QAction::triggered, this,
            [this, identity] { m_store.settings().setAppCategory(std::nullopt, identity); });
    }
    // Opened, the keyboard stands on the checked label.
    PopupAnchor::startOnChosenEntry(menu, chosen);
    return menu;
}

void RecordsView::openCategoryMenu(int row, QPoint global)
{
    QMenu* menu = buildCategoryMenu(row, this);
    if (!menu)
        return;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(global);
}

bool RecordsView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Menu) {
            const QModelIndex current = m_list->currentIndex();
            const RecordsListItem* item = current.isValid() ? m_model->item(current.row()) : nullptr;
            if (item && RecordsRowPresentation::offersCategoryMenu(*item)) {
                m_list->scrollTo(current);
                openCategoryMenu(current.row(),
                    RecordsEventDelegate::menuPoint(m_list,
                        RecordsEventDelegate::contentRect(m_list->visualRect(current), current), *item));
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RecordsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        scheduleRender();
}

void RecordsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColor::panel());
}
