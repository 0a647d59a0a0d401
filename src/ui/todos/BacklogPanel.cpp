#include "ui/todos/BacklogPanel.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/ClampedTextLabel.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/FocusRingOverlay.h"

#include "app/dayplan/DayPlanStore.h"
#include "app/store/AppStore.h"
#include "core/Json.h"
#include "core/planning/BacklogProjection.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppLayout.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/todos/BacklogEditorSheet.h"
#include "ui/todos/TodoControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace P = TodoPanelsPresentation;

namespace {

QIcon menuIcon(const QString& symbol, const QColor& color = AppColor::textSecondary())
{
    // At the body size, 13, as a symbol without a size of its own.
    return AppIcons::symbolIcon(symbol, color, AppUIFontSize::body);
}

} // namespace

BacklogPanel::BacklogPanel(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("backlogPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = DrawerPainting::scrollArea(this, false);
    outer->addWidget(m_scroll);
    connect(&store.dayPlan(), &DayPlanStore::backlogItemsChanged, this, &BacklogPanel::scheduleRebuild);
    connect(&store.timeline(), &TimelineStore::todayFlowChanged, this, &BacklogPanel::scheduleRebuild);
    rebuildNow();
}

void BacklogPanel::setShowsDropped(bool shows)
{
    m_showsDropped = shows;
    scheduleRebuild();
}

void BacklogPanel::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, &BacklogPanel::rebuildNow);
}

void BacklogPanel::rebuildNow()
{
    m_rebuildPending = false;
    const BacklogProjection projection = BacklogProjection::make(m_store.dayPlan().backlogItems());
    const std::size_t openCount = projection.thisMonth.size() + projection.nextMonth.size() + projection.someday.size();
    const auto dropped = P::droppedBacklogItems(m_store.dayPlan().backlogItems());

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(AppLayout::gutterContent, AppSpacing::x5, AppLayout::gutterContent, AppSpacing::x5);
    column->setSpacing(AppSpacing::x4);

    auto* header = new QHBoxLayout;
    QLabel* count = DrawerPainting::label(
        P::backlogHeader(openCount), AppUIFontSize::meta, QFont::Normal, AppColor::textMuted(), content);
    count->setObjectName(QStringLiteral("backlogCount"));
    header->addWidget(count);
    header->addStretch(1);
    ShellButton* add = TodoButtons::track(QStringLiteral("plus"), AppUIFontSize::meta, AppColor::textPrimary(), content);
    add->setObjectName(QStringLiteral("addBacklogItem"));
    add->setToolTip(QStringLiteral("添加候选"));
    add->setAccessibleName(QStringLiteral("添加候选"));
    KeyboardKeeper::markItemPart(add, add->objectName(), QStringLiteral("add"), KeyboardKeeper::Part::keeps);
    connect(add, &QAbstractButton::clicked, this, [this] { openEditor({}); });
    header->addWidget(add);
    column->addLayout(header);

    if (openCount == 0) {
        auto* empty = new TodoCardWidget(content);
        empty->setObjectName(QStringLiteral("backlogEmptyState"));
        empty->setMinimumHeight(160);
        auto* inner = new QVBoxLayout(empty);
        inner->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
        inner->setSpacing(AppSpacing::x2);
        inner->addStretch(1);
        inner->addWidget(TodoLabels::symbol(QStringLiteral("archivebox"), AppColor::textFaint(), AppUIFontSize::title, empty),
            0, Qt::AlignHCenter);
        inner->addWidget(DrawerPainting::label(QStringLiteral("还没有留到以后的事"), AppUIFontSize::meta, QFont::Normal,
                             AppColor::textFaint(), empty),
            0, Qt::AlignHCenter);
        QLabel* hint = DrawerPainting::label(QStringLiteral("把还不确定放哪天的事先放在这里，之后可以移到今天或本周。"),
            AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), empty);
        hint->setWordWrap(true);
        hint->setAlignment(Qt::AlignHCenter);
        inner->addWidget(hint);
        inner->addStretch(1);
        column->addWidget(empty);
    } else {
        column->addWidget(bucketSection(BacklogBucket::thisMonth, projection.thisMonth, content));
        column->addWidget(bucketSection(BacklogBucket::nextMonth, projection.nextMonth, content));
        column->addWidget(bucketSection(BacklogBucket::someday, projection.someday, content));
    }

    if (!dropped.empty()) {
        ShellButton* toggle = TodoButtons::disclosure(P::droppedLabel(dropped.size()), m_showsDropped, content);
        toggle->setObjectName(QStringLiteral("droppedToggle"));
        KeyboardKeeper::markItemPart(toggle, toggle->objectName(), QStringLiteral("toggle"), KeyboardKeeper::Part::keeps);
        connect(toggle, &QAbstractButton::clicked, this, [this] { setShowsDropped(!m_showsDropped); });
        auto* group = new QVBoxLayout;
        group->setSpacing(0);
        group->addWidget(toggle, 0, Qt::AlignLeft);
        if (m_showsDropped) {
            for (const BacklogItem& item : dropped)
                group->addWidget(droppedRow(item, content));
        }
        // 8 more than the column's 16 above the group: 24 below the sections.
        column->addSpacing(AppSpacing::x2);
        column->addLayout(group);
    }
    column->addStretch(1);
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // The scroll area deletes the content it held.
    DrawerPainting::setScrollContent(m_scroll, content);
    m_content = content;
    m_scroll->verticalScrollBar()->setValue(scrolled);
}

QWidget* BacklogPanel::bucketSection(BacklogBucket bucket, const std::vector<BacklogItem>& items, QWidget* parent)
{
    auto* box = new TopRuleWidget(parent);
    box->setObjectName(QStringLiteral("backlogSection_") + Json::enumName(bucket));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, AppSpacing::x3, 0, 0);
    column->setSpacing(AppSpacing::x2);
    auto* title = new QHBoxLayout;
    title->setSpacing(AppSpacing::x2);
    title->addWidget(DrawerPainting::label(
        sectionTitle(bucket), AppUIFontSize::caption, QFont::DemiBold, AppColor::textSecondary(), box));
    QLabel* count = new QLabel(QString::number(items.size()), box);
    count->setTextFormat(Qt::PlainText);
    count->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true));
    DrawerPainting::setLabelColor(count, AppColor::textFaint());
    title->addWidget(count);
    title->addStretch(1);
    column->addLayout(title);
    if (items.empty()) {
        QLabel* none = DrawerPainting::label(QStringLiteral("还没有"), AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), box);
        none->setContentsMargins(0, AppSpacing::x1, 0, AppSpacing::x1);
        column->addWidget(none);
        return box;
    }
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        rows->addWidget(row(items[i], box));
        if (i + 1 < items.size())
            rows->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), box));
    }
    column->addLayout(rows);
    return box;
}

QWidget* BacklogPanel::row(const BacklogItem& item, QWidget* parent)
{
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("backlogRow"));
    rowWidget->setProperty("itemID", item.id);
    auto* line = new QHBoxLayout(rowWidget);
    line->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2);
    line->setSpacing(AppSpacing::x2);
    auto* text = new QVBoxLayout;
    text->setSpacing(AppSpacing::x1);
    QLabel* title = DrawerPainting::label(item.title, AppUIFontSize::meta, QFont::Medium, AppColor::textPrimary(), rowWidget);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("backlogTitle"));
    text->addWidget(title);
    if (item.note) {
        auto* note = new ClampedTextLabel(*item.note, DrawerPainting::font(AppUIFontSize::micro, QFont::Normal),
            AppColor::textFaint(), 2, ClampedTextLabel::Elide::end, 0, rowWidget);
        note->setObjectName(QStringLiteral("backlogNote"));
        text->addWidget(note);
    }
    const auto& themes = m_store.timeline().todayFlow().themes;
    if (const auto project = P::theme(themes, item.projectID, true)) {
        auto* projectLine = new QHBoxLayout;
        projectLine->setSpacing(AppSpacing::x1);
        projectLine->addWidget(TodoLabels::dot(AppColor::projectColor(P::rowProjectToken(themes, *project)), rowWidget));
        auto* name = new ClampedTextLabel(project->name, DrawerPainting::font(AppUIFontSize::micro, QFont::Normal),
            AppColor::textFaint(), 1, ClampedTextLabel::Elide::end, 0, rowWidget);
        name->setObjectName(QStringLiteral("backlogProject"));
        projectLine->addWidget(name, 1, Qt::AlignVCenter);
        text->addLayout(projectLine);
    }
    line->addLayout(text, 1);
    // The row's 8 on both sides of a gap of at least 8 (a spacer takes none of its own).
    line->addSpacing(AppSpacing::x2 + AppSpacing::x2);

    auto* menuButton = new QToolButton(rowWidget);
    menuButton->setObjectName(QStringLiteral("backlogMenu"));
    menuButton->setFixedSize(28, 28);
    menuButton->setIcon(menuIcon(QStringLiteral("ellipsis"), AppColor::textMuted()));
    menuButton->setIconSize(QSize(AppUIFontSize::body, AppUIFontSize::body));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setToolTip(QStringLiteral("候选菜单"));
    menuButton->setAccessibleName(QStringLiteral("候选菜单：") + item.title);
    KeyboardKeeper::markItemPart(menuButton, item.id.toString(), QStringLiteral("menu"), KeyboardKeeper::Part::keeps);
    // Transparent at rest, the track under the pointer; the press adds nothing.
    menuButton->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: %2px; }"
                                             "QToolButton:hover { background: %1; }"
                                             "QToolButton::menu-indicator { image: none; width: 0; }")
                                  .arg(AppColor::controlTrack().name(QColor::HexArgb), QString::number(AppRadius::small)));
    FocusRingOverlay::attach(menuButton, AppRadius::small);
    auto* menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("backlogRowMenu"));
    menu->setStyleSheet(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; padding: 4px; }"
                                       "QMenu::item { padding: 5px 16px 5px 8px; border-radius: 4px; }"
                                       "QMenu::item:selected { background: %4; }"
                                       "QMenu::separator { height: 1px; background: %3; margin: 4px 6px; }")
                            .arg(AppColor::panel().name(), AppColor::textSecondary().name(),
                                AppColor::controlBorder().name(), AppColor::controlSelected().name()));
    const QUuid id = item.id;
    // Queued: the change rebuilds the list, and with it this menu.
    const auto later = [this](std::function<void()> act) {
        return [this, act = std::move(act)] { QTimer::singleShot(0, this, act); };
    };
    menu->addAction(menuIcon(QStringLiteral("sun.max")), QStringLiteral("移到今天"), this, later([this, id] {
        m_store.dayPlan().promoteBacklogItem(id, ActionTodoBucket::today, m_store.now(), m_store.calendar());
    }));
    menu->addAction(menuIcon(QStringLiteral("calendar")), QStringLiteral("移到本周"), this, later([this, id] {
        m_store.dayPlan().promoteBacklogItem(id, ActionTodoBucket::thisWeek, m_store.now(), m_store.calendar());
    }));
    menu->addSeparator();
    for (BacklogBucket target : P::moveTargets(item.bucket))
        menu->addAction(menuIcon(QStringLiteral("arrow.right")), P::moveTitle(target), this,
            later([this, id, target] { m_store.dayPlan().moveBacklogItem(id, target, m_store.now()); }));
    menu->addSeparator();
    menu->addAction(menuIcon(QStringLiteral("pencil")), QStringLiteral("编辑"), this,
        later([this, item] { openEditor({ item }); }));
    menu->addSeparator();
    QAction* drop = menu->addAction(menuIcon(QStringLiteral("trash"), AppColor::danger()), QStringLiteral("丢弃"), this,
        later([this, id] { m_store.dayPlan().setBacklogItemState(id, BacklogItemState::dropped, m_store.now()); }));
    drop->setProperty("destructive", true);
    PopupAnchor::startOnChosenEntry(menu);
    menuButton->setMenu(menu);
    line->addWidget(menuButton, 0, Qt::AlignTop);
    return rowWidget;
}

QWidget* BacklogPanel::droppedRow(const BacklogItem& item, QWidget* parent)
{
    auto* rowWidget = new QWidget(parent);
    rowWidget->setObjectName(QStringLiteral("droppedRow"));
    auto* line = new QHBoxLayout(rowWidget);
    line->setContentsMargins(0, AppSpacing::x2, 0, AppSpacing::x2);
    line->setSpacing(AppSpacing::x2);
    line->addWidget(TodoLabels::symbol(QStringLiteral("minus.circle"), AppColor::textFaint(), 13, rowWidget));
    line->addWidget(TodoLabels::processedTitle(item.title, true, rowWidget), 1);
    // The row's 8 stand on both sides of the flexible gap.
    line->addSpacing(AppSpacing::x2);
    line->addStretch(1);
    ShellButton* restore
        = TodoButtons::track(QStringLiteral("arrow.uturn.backward"), AppUIFontSize::micro, AppColor::textMuted(), rowWidget);
    restore->setObjectName(QStringLiteral("restoreBacklogItem"));
    restore->setToolTip(QStringLiteral("恢复"));
    restore->setAccessibleName(QStringLiteral("恢复候选：") + item.title);
    KeyboardKeeper::markItemPart(restore, item.id.toString(), QStringLiteral("restore"), KeyboardKeeper::Part::changes);
    connect(restore, &QAbstractButton::clicked, this,
        [this, id = item.id] { m_store.dayPlan().setBacklogItemState(id, BacklogItemState::open, m_store.now()); });
    line->addWidget(restore);
    return rowWidget;
}

QMenu* BacklogPanel::rowMenu(const QUuid& itemID) const
{
    if (!m_content)
        return nullptr;
    for (QWidget* row : m_content->findChildren<QWidget*>(QStringLiteral("backlogRow"))) {
        if (row->property("itemID").value<QUuid>() == itemID)
            return row->findChild<QMenu*>(QStringLiteral("backlogRowMenu"));
    }
    return nullptr;
}

QWidget* BacklogPanel::openEditor(const P::BacklogEditorTarget& target)
{
    return TodoSheets::present(
        this, QStringLiteral("backlog:") + target.id(), new BacklogEditorSheet(m_store.dayPlan(), m_store.timeline(), target), false);
}
