#include "ui/projects/ProjectView.h"
#include "ui/controls/PaintedAccessibility.h"

#include "ui/projects/ProjectFilterTab.h"

#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/controls/LayoutTabOrder.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/projects/ProjectCatalogPresentation.h"
#include "ui/projects/ProjectConfirmationSheet.h"
#include "ui/projects/ProjectDetailModal.h"
#include "ui/projects/ProjectLedger.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int pageInset = 28;

QWidget* band(int height, QWidget* parent, QHBoxLayout*& row)
{
    auto* box = new QWidget(parent);
    box->setFixedHeight(height);
    row = new QHBoxLayout(box);
    row->setContentsMargins(pageInset, 0, pageInset, 0);
    row->setSpacing(AppSpacing::x4);
    // The line lies over the band's bottom edge: the row is centred in all of the band.
    new OverlaidLine(box, AppColor::borderSoft());
    return box;
}

class SearchBox : public OutlinedBox {
public:
    explicit SearchBox(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder(), parent)
    {
    }
};

class TabTrack : public OutlinedBox {
public:
    explicit TabTrack(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder(), parent)
    {
    }
};

} // namespace

ProjectView::ProjectView(AppStore& store, std::optional<QUuid> initialSelectionID, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_selectedProjectID(initialSelectionID)
{
    setObjectName(QStringLiteral("projectView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* headerRow = nullptr;
    column->addWidget(band(62, this, headerRow));
    headerRow->addWidget(DrawerPainting::label(
        QStringLiteral("Project"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), this));
    // The row's 16 on both sides of the flexible space (a spacer takes none of its own).
    headerRow->addSpacing(AppSpacing::x4);
    headerRow->addStretch(1);
    ShellButton::Look createLook;
    createLook.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    createLook.foreground = AppColor::textPrimary();
    createLook.fill = AppColor::action();
    createLook.border = AppColor::actionHover();
    createLook.radius = AppRadius::small;
    createLook.iconSize = 12;
    createLook.fixedHeight = AppSpacing::x8;
    m_createButton
        = new ShellButton(QStringLiteral("新建 Project"), QStringLiteral("plus"), createLook, this);
    m_createButton->setObjectName(QStringLiteral("project-create"));
    connect(m_createButton, &QAbstractButton::clicked, this, &ProjectView::openNewProject);
    headerRow->addWidget(m_createButton);

    QHBoxLayout* toolbarRow = nullptr;
    column->addWidget(band(54, this, toolbarRow));
    auto* track = new TabTrack(this);
    auto* tabs = new QHBoxLayout(track);
    tabs->setContentsMargins(AppSpacing::x1, AppSpacing::x1, AppSpacing::x1, AppSpacing::x1);
    tabs->setSpacing(AppSpacing::x1);
    for (ProjectLifecycleStatus s : { ProjectLifecycleStatus::ongoing, ProjectLifecycleStatus::ended }) {
        auto* tab = new ProjectFilterTab(this);
        tab->setObjectName(QStringLiteral("project-filter-") + Json::enumName(s));
        // 进行中 and 已结束 are a choice of the list shown: tools read which is chosen.
        PaintedAccessibility::setExclusiveChoice(tab);
        connect(tab, &QAbstractButton::clicked, this, [this, s] {
            setStatus(s);
            // A press on the chosen tab leaves it chosen.
            m_tabs[0]->setChecked(m_status == ProjectLifecycleStatus::ongoing);
            m_tabs[1]->setChecked(m_status == ProjectLifecycleStatus::ended);
        });
        tabs->addWidget(tab);
        m_tabs[s == ProjectLifecycleStatus::ongoing ? 0 : 1] = tab;
    }
    // As high as its tabs and insets (34), centred in the band, not stretched to it.
    toolbarRow->addWidget(track, 0, Qt::AlignVCenter);
    toolbarRow->addSpacing(AppSpacing::x4);
    toolbarRow->addStretch(1);
    auto* search = new SearchBox(this);
    search->setFixedSize(238, AppSpacing::x8);
    auto* searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, 0);
    searchRow->setSpacing(AppSpacing::x2);
    auto* glass = new QLabel(search);
    glass->setPixmap(AppIcons::symbol(
        QStringLiteral("magnifyingglass"), AppColor::textFaint(), AppUIFontSize::meta, devicePixelRatioF()));
    searchRow->addWidget(glass);
    m_search = new QLineEdit(search);
    m_search->setObjectName(QStringLiteral("project-search"));
    m_search->setPlaceholderText(QStringLiteral("搜索 Project"));
    m_search->setAccessibleName(m_search->placeholderText());
    m_search->setFrame(false);
    m_search->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; }")
                                .arg(AppColor::textPrimary().name()));
    searchRow->addWidget(m_search, 1);
    // A plain button: its symbol alone, the keyboard's ring outside it.
    ShellButton::Look clearLook = ShellButton::plainLook(AppColor::textFaint());
    clearLook.iconSize = AppUIFontSize::meta;
    clearLook.paddingLeft = clearLook.paddingRight = 0;
    clearLook.fixedHeight = AppUIFontSize::meta;
    m_clearSearch = new ShellButton(QString(), QStringLiteral("xmark.circle.fill"), clearLook, search);
    m_clearSearch->setObjectName(QStringLiteral("project-clear-search"));
    m_clearSearch->setToolTip(QStringLiteral("清除搜索"));
    m_clearSearch->setAccessibleName(QStringLiteral("清除搜索"));
    m_clearSearch->hide();
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { setQuery(QString()); });
    searchRow->addWidget(m_clearSearch);
    toolbarRow->addWidget(search);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearSearch->setVisible(!text.isEmpty());
        scheduleRebuild();
    });

    m_content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(0);
    column->addWidget(m_content, 1);

    connect(&m_store.projects(), &ProjectsStore::projectCatalogChanged, this, &ProjectView::scheduleRebuild);
    connect(&m_store.timeline(), &TimelineStore::todayFlowChanged, this, &ProjectView::scheduleRebuild);
    for (auto signal : { &WeekPlanStore::weekPlanContextsChanged, &WeekPlanStore::weekActualAllocationChanged })
        connect(&m_store.weekPlan(), signal, this, &ProjectView::scheduleRebuild);
    rebuild();
}

ProjectView::~ProjectView() = default;
ProjectDetailModal* ProjectView::detailModal() const { return m_detail; }
NewProjectSheet* ProjectView::newProjectSheet() const { return m_newProject; }
ProjectConfirmationSheet* ProjectView::confirmation() const { return m_confirmation; }

QString ProjectView::query() const { return m_search->text(); }
void ProjectView::setQuery(const QString& query) { m_search->setText(query); }

void ProjectView::setStatus(ProjectLifecycleStatus status)
{
    if (m_status == status)
        return;
    m_status = status;
    scheduleRebuild();
}

std::vector<ProjectCatalogRecord> ProjectView::filteredProjects() const
{
    return ProjectCatalogPresentation::filtered(m_store.projects().projectCatalog(), m_status, query());
}

ShellButton* ProjectView::tabButton(ProjectLifecycleStatus status) const
{
    return m_tabs[status == ProjectLifecycleStatus::ongoing ? 0 : 1];
}

std::vector<ProjectLedgerRow*> ProjectView::rows() const
{
    std::vector<ProjectLedgerRow*> result;
    if (m_listColumn) {
        for (int i = 0; i < m_listColumn->count(); ++i)
            if (auto* row = qobject_cast<ProjectLedgerRow*>(m_listColumn->itemAt(i)->widget()))
                result.push_back(row);
    }
    return result;
}

int ProjectView::contentWidth() const { return m_content->width() > 0 ? m_content->width() : width(); }

void ProjectView::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildScheduled)
            rebuild();
    });
}

void ProjectView::flushRebuild()
{
    if (m_rebuildScheduled)
        rebuild();
}

void ProjectView::rebuild()
{
    m_rebuildScheduled = false;
    const auto& catalog = m_store.projects().projectCatalog();
    int active = 0;
    int ended = 0;
    for (const auto& r : catalog)
        (r.status == ProjectLifecycleStatus::ongoing ? active : ended) += 1;
    for (int i = 0; i < 2; ++i) {
        const auto s = i == 0 ? ProjectLifecycleStatus::ongoing : ProjectLifecycleStatus::ended;
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
        const bool current = s == m_status;
        look.foreground = current ? AppColor::textPrimary() : AppColor::textMuted();
        look.fill = current ? AppColor::controlSelected() : QColor();
        look.radius = 4;
        look.fixedHeight = 26;
        look.paddingLeft = look.paddingRight = AppSpacing::x3;
        m_tabs[i]->setLook(look);
        // The count follows the name in faint digits of equal width.
        m_tabs[i]->setParts(ProjectCatalogPresentation::statusName(s), i == 0 ? active : ended);
        m_tabs[i]->setAccessibleName(ProjectCatalogPresentation::statusName(s));
        m_tabs[i]->setChecked(current);
    }

    const int width = contentWidth();
    const ProjectLedgerColumns columns = ProjectLedgerColumns::forWidth(width);
    const auto projects = filteredProjects();
    // The ledger stays while its columns and its kind (rows or the empty state) stay, so its
    // scroll position and any open status popup live through every publish.
    if (!m_ledger || columns != ProjectLedgerColumns::forWidth(m_builtWidth) || projects.empty() != !m_list)
        buildLedger(columns, projects.empty());
    m_builtWidth = width;
    if (projects.empty()) {
        m_emptyLabel->setText(ProjectPagePresentation::emptyStateText(query(), m_status));
        return;
    }
    while (QLayoutItem* item = m_listColumn->takeAt(0))
        delete item;
    m_listed = projects;
    m_listedColors = ProjectCatalogPresentation::resolvedColors(catalog);
    m_listedColumns = columns;
    // At least the rows shown before, so the scroll position keeps its rows.
    const int target = std::max(m_builtCount, rowsToFill());
    m_spareRows = std::move(m_rows);
    m_rows.clear();
    m_builtCount = 0;
    m_listColumn->addWidget(m_tail);
    m_listColumn->addStretch(1);
    appendRows(target);
    for (ProjectLedgerRow* gone : std::as_const(m_spareRows))
        retire(gone);
    m_spareRows.clear();
}

ProjectLedgerRow* ProjectView::makeRow(const ProjectCatalogRecord& p)
{
    ProjectLedgerRow::Inputs in;
    in.project = p;
    in.colorToken = m_listedColors.value(p.id, p.colorToken);
    in.columns = m_listedColumns;
    for (const auto& c : m_store.weekPlan().weekPlanContexts()) {
        if (c.projectID == p.id) {
            in.context = c;
            break;
        }
    }
    in.actualDuration = ProjectCatalogPresentation::allocationDuration(m_store.weekPlan().weekActualAllocation(), p.id);
    in.isSelected = m_selectedProjectID == p.id;
    if (m_listedColumns.showsRecentContact)
        in.recentText = ProjectCatalogPresentation::recentContactText(
            p.lastActivityAt, m_store.timeline().todayFlow().now, m_store.calendar());
    ProjectLedgerRow* row = m_spareRows.take(p.id);
    if (row) {
        row->setInputs(in);
        return row;
    }
    row = new ProjectLedgerRow(m_store.projects(), in, m_list);
    connect(row, &ProjectLedgerRow::selected, this, [this, id = p.id] {
        for (const auto& r : m_store.projects().projectCatalog())
            if (r.id == id)
                return select(r);
    });
    connect(row, &ProjectLedgerRow::statusChanged, this, [this] {
        m_selectedProjectID.reset();
        scheduleRebuild();
    });
    return row;
}

void ProjectView::appendRows(int count)
{
    const int end = std::min<int>(int(m_listed.size()), m_builtCount + std::max(count, 0));
    for (; m_builtCount < end; ++m_builtCount) {
        const ProjectCatalogRecord& p = m_listed[std::size_t(m_builtCount)];
        ProjectLedgerRow* row = makeRow(p);
        m_listColumn->insertWidget(m_listColumn->indexOf(m_tail), row);
        row->show();
        m_rows.insert(p.id, row);
        if (m_rowHeight <= 0)
            m_rowHeight = std::max(1, row->sizeHint().height());
    }
    const int remaining = int(m_listed.size()) - m_builtCount;
    m_tail->setFixedHeight(std::max(0, remaining) * std::max(m_rowHeight, 1));
    m_tail->setVisible(remaining > 0);
    // After the search field, in the order shown: the ledger is built after the page, and
    // rows after it, behind whatever the window made in between.
    LayoutTabOrder::follow(m_search, LayoutTabOrder::widgets(m_contentLayout));
}

int ProjectView::rowsToFill() const
{
    // Two viewports' worth: the one on screen and the next.
    const int viewport = m_scroll && m_scroll->viewport()->height() > 50 ? m_scroll->viewport()->height()
                                                                          : std::max(height(), 600);
    return 2 * viewport / std::max(m_rowHeight > 0 ? m_rowHeight : 40, 1) + 1;
}

void ProjectView::fillVisibleRows()
{
    if (!m_list || !m_tail || m_builtCount >= int(m_listed.size()))
        return;
    // Rows take the tail's place pixel for pixel, so the scroll value may not move again: build
    // until the rows reach past the view, or a jump to the end would show the empty tail.
    const int value = m_scroll->verticalScrollBar()->value();
    const int ahead = 2 * m_scroll->viewport()->height();
    for (m_listColumn->activate(); m_builtCount < int(m_listed.size()) && m_tail->y() - value < ahead;
         m_listColumn->activate())
        appendRows(rowsToFill());
}

void ProjectView::retire(QWidget* widget)
{
    for (auto* row : widget->findChildren<ProjectLedgerRow*>())
        row->setProperty("retired", true);
    widget->setProperty("retired", true);
    widget->hide();
    widget->deleteLater();
}

void ProjectView::buildLedger(const ProjectLedgerColumns& columns, bool empty)
{
    if (m_ledger) {
        m_contentLayout->removeWidget(m_ledger);
        retire(m_ledger);
    }
    m_rows.clear();
    m_emptyLabel = nullptr;
    m_list = nullptr;
    m_listColumn = nullptr;
    m_tail = nullptr;
    m_builtCount = 0;
    m_ledger = new QWidget(m_content);
    auto* ledgerColumn = new QVBoxLayout(m_ledger);
    ledgerColumn->setContentsMargins(0, 0, 0, 0);
    ledgerColumn->setSpacing(0);
    ledgerColumn->addWidget(new ProjectLedgerHeader(columns, m_ledger));
    if (empty) {
        auto* box = new QWidget(m_ledger);
        auto* emptyColumn = new QVBoxLayout(box);
        emptyColumn->setSpacing(AppSpacing::x3);
        emptyColumn->addStretch(1);
        auto* symbol = new QLabel(box);
        symbol->setPixmap(AppIcons::symbol(
            QStringLiteral("square.stack.3d.up"), AppColor::textFaint(), 18, devicePixelRatioF()));
        symbol->setAlignment(Qt::AlignCenter);
        emptyColumn->addWidget(symbol);
        m_emptyLabel = DrawerPainting::label(
            QString(), AppUIFontSize::body, QFont::Normal, AppColor::textFaint(), box);
        m_emptyLabel->setAlignment(Qt::AlignCenter);
        m_emptyLabel->setObjectName(QStringLiteral("project-empty-state"));
        emptyColumn->addWidget(m_emptyLabel);
        emptyColumn->addStretch(1);
        ledgerColumn->addWidget(box, 1);
    } else {
        m_scroll = DrawerPainting::scrollArea(m_ledger, true);
        m_list = new QWidget;
        m_listColumn = new QVBoxLayout(m_list);
        m_listColumn->setContentsMargins(0, 0, 0, 0);
        m_listColumn->setSpacing(0);
        m_tail = new QWidget(m_list);
        m_tail->setObjectName(QStringLiteral("project-ledger-tail"));
        connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &ProjectView::fillVisibleRows);
        DrawerPainting::setScrollContent(m_scroll, m_list);
        m_scroll->setWidgetResizable(true);
        ledgerColumn->addWidget(m_scroll, 1);
    }
    m_contentLayout->addWidget(m_ledger);
}

void ProjectView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (ProjectLedgerColumns::forWidth(contentWidth()) != ProjectLedgerColumns::forWidth(m_builtWidth))
        scheduleRebuild();
    else
        fillVisibleRows();
}

void ProjectView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColor::panel());
}

void ProjectView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_selectedProjectID && !m_detail) {
        m_store.projects().reloadProjectDetail(*m_selectedProjectID, std::nullopt, m_store.calendar());
        QTimer::singleShot(0, this, [this] { openDetail(); });
    }
}

void ProjectView::select(const ProjectCatalogRecord& project)
{
    m_selectedProjectID = project.id;
    m_store.projects().reloadProjectDetail(project.id, std::nullopt, m_store.calendar());
    openDetail();
    scheduleRebuild();
}

void ProjectView::openDetail()
{
    if (!m_selectedProjectID || m_detail)
        return;
    const ProjectCatalogRecord* record = nullptr;
    for (const auto& r : m_store.projects().projectCatalog()) {
        if (r.id == *m_selectedProjectID) {
            record = &r;
            break;
        }
    }
    if (!record)
        return;
    const QUuid id = record->id;
    ProjectDetailModal::Inputs in;
    in.initialProject = *record;
    in.initialColorToken
        = ProjectCatalogPresentation::resolvedColors(m_store.projects().projectCatalog()).value(id, record->colorToken);
    if (const auto it = m_store.projects().projectDetails().find(id); it != m_store.projects().projectDetails().end())
        in.initialDetail = it->second;
    if (m_store.projects().projectDetailIssue() && m_store.projects().projectDetailIssue()->projectID == id)
        in.initialIssue = m_store.projects().projectDetailIssue();
    for (const auto& c : m_store.weekPlan().weekPlanContexts()) {
        if (c.projectID == id) {
            in.initialFallbackContext = c;
            break;
        }
    }
    auto current = [this, id]() -> std::optional<ProjectCatalogRecord> {
        for (const auto& r : m_store.projects().projectCatalog()) {
            if (r.id == id)
                return r;
        }
        return std::nullopt;
    };
    ProjectDetailModal::Callbacks callbacks;
    callbacks.onClose = [this] { closeDetail(); };
    callbacks.onRetry = [this, id] { m_store.projects().reloadProjectDetail(id, std::nullopt, m_store.calendar()); };
    callbacks.onColorChange = [this, id](ThemeColorToken color) { m_store.projects().setProjectColor(id, color); };
    callbacks.onLifecycleAction = [this, current] {
        if (const auto r = current())
            changeLifecycle(*r);
    };
    callbacks.onDelete = [this, current] {
        if (const auto r = current())
            requestDelete(*r);
    };
    callbacks.onRename = [this, id](const QString& name) { m_store.projects().setProjectName(id, name); };
    m_detail = new ProjectDetailModal(m_store, std::move(in), std::move(callbacks));
    WindowSheetHost::Options options;
    options.drawsCard = false;
    if (WindowSheetHost* host = WindowSheetHost::present(this, m_detail, options)) {
        connect(host, &WindowSheetHost::closed, this, [this] {
            m_selectedProjectID.reset();
            scheduleRebuild();
        });
    }
}

void ProjectView::closeDetail()
{
    if (m_detail)
        WindowSheetHost::dismiss(m_detail);
    m_selectedProjectID.reset();
    scheduleRebuild();
}

void ProjectView::openNewProject()
{
    if (m_newProject)
        return;
    m_newProject = NewProjectSheet::present(m_store.projects(), m_store.timeline(), this);
}

void ProjectView::changeLifecycle(const ProjectCatalogRecord& project)
{
    if (project.status == ProjectLifecycleStatus::ended) {
        finishLifecycleChange(project, ProjectLifecycleStatus::ongoing);
        return;
    }
    ProjectConfirmationSheet::Content content;
    content.title = ProjectPagePresentation::endConfirmationTitle(project.name);
    content.message = QString::fromUtf8(ProjectPagePresentation::endConfirmationMessage);
    content.actionTitle = QStringLiteral("结束 Project");
    m_confirmation = ProjectConfirmationSheet::present(
        this, content, [this, project] { finishLifecycleChange(project, ProjectLifecycleStatus::ended); });
}

void ProjectView::requestDelete(const ProjectCatalogRecord& project)
{
    ProjectConfirmationSheet::Content content;
    content.title = ProjectPagePresentation::deleteConfirmationTitle(project.name);
    content.message = QString::fromUtf8(ProjectPagePresentation::deleteConfirmationMessage);
    content.actionTitle = QStringLiteral("删除 Project");
    content.destructive = true;
    m_confirmation
        = ProjectConfirmationSheet::present(this, content, [this, project] { deleteProject(project); });
}

void ProjectView::finishLifecycleChange(const ProjectCatalogRecord& project, ProjectLifecycleStatus status)
{
    if (!m_store.projects().setProjectStatus(project.id, status))
        return;
    setStatus(status);
    m_store.projects().reloadProjectDetail(project.id, std::nullopt, m_store.calendar());
}

void ProjectView::deleteProject(const ProjectCatalogRecord& project)
{
    if (!m_store.projects().deleteProject(project.id))
        return;
    closeDetail();
}
