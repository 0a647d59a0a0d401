#include "ui/projects/ProjectDetailModal.h"
#include "ui/controls/LabelInsets.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/OutlinedControl.h"

#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/controls/AppLoadingIndicator.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/inspector/InspectorWidgets.h"
#include "ui/projects/ProjectCatalogPresentation.h"
#include "ui/projects/ProjectControls.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

ShellButton::Look symbolLook(int iconSize)
{
    ShellButton::Look look = ShellButton::plainLook(AppColor::textMuted());
    look.iconSize = iconSize;
    look.paddingLeft = look.paddingRight = 8;
    look.fixedHeight = 28;
    return look;
}

// The name in display mode: text and a pencil on a chip that lights up under the pointer.
class NameChip : public QAbstractButton {
public:
    explicit NameChip(const QString& name, QWidget* parent)
        : QAbstractButton(parent)
        , m_name(name)
    {
        setFixedHeight(32);
        setToolTip(QStringLiteral("点击重命名"));
        setAccessibleName(name + QStringLiteral("，点击重命名"));
        setObjectName(QStringLiteral("project-detail-name"));
        setFont(DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Rounded up: the whole-pixel advance can fall short of the drawn width and elide a name that fits.
        return { int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_name))) + 4 + 4 + 20 + 4, 32 };
    }

protected:
    void enterEvent(QEnterEvent*) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        m_hovered = false;
        update();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (m_hovered)
            DrawerPainting::roundedRect(p, rect(), AppRadius::small, AppColor::controlTrack());
        p.setPen(AppColor::textPrimary());
        p.setFont(font());
        const QRect textRect(4, 0, width() - 4 - 4 - 20 - 4, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(m_name, Qt::ElideRight, textRect.width()));
        p.drawPixmap(width() - 4 - 16, (height() - 12) / 2,
            AppIcons::symbol(
                QStringLiteral("square.and.pencil"), AppColor::textMuted(), 12, devicePixelRatioF()));
        FocusRing::paint(p, this, QRectF(rect()), AppRadius::small);
    }

private:
    QString m_name;
    bool m_hovered = false;
};

// The section's line lies over its bottom edge, inside its inset.
QWidget* withLine(QWidget* content, QWidget* parent)
{
    content->setParent(parent);
    new OverlaidLine(content, AppColor::borderSoft());
    return content;
}

QWidget* fact(const QString& label, const QString& value, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(AppSpacing::x2);
    QLabel* l
        = DrawerPainting::label(label, AppUIFontSize::caption, QFont::Medium, AppColor::textFaint(), row);
    l->setFixedWidth(62);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    line->addWidget(l, 0, Qt::AlignTop);
    QLabel* v
        = DrawerPainting::label(value, AppUIFontSize::caption, QFont::Normal, AppColor::textSecondary(), row);
    v->setWordWrap(true);
    line->addWidget(v, 1);
    return row;
}

} // namespace

ProjectDetailModal::ProjectDetailModal(AppStore& store, Inputs inputs, Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_inputs(std::move(inputs))
    , m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("project-detail-modal"));
    // 820 x 720 where the window has room; the host shrinks it to fit, and the body scrolls.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_headerHost = new QVBoxLayout;
    m_headerHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_headerHost);
    m_scroll = DrawerPainting::scrollArea(this, false);
    column->addWidget(m_scroll, 1);

    // Action bar.
    auto* bar = new QWidget(this);
    auto* actions = new QHBoxLayout(bar);
    actions->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    actions->setSpacing(AppSpacing::x2);
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.fixedHeight = 32;
    look.radius = AppRadius::small;
    look.iconSize = 12;
    look.foreground = AppColor::textSecondary();
    look.fill = AppColor::action();
    look.border = AppColor::actionHover();
    m_lifecycle = new ShellButton(QString(), QString(), look, bar);
    m_lifecycle->setObjectName(QStringLiteral("project-detail-modal-lifecycle"));
    m_lifecycle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ShellButton::Look danger = look;
    danger.foreground = AppColor::danger();
    danger.fill = QColor();
    danger.border = QColor();
    m_delete = new ShellButton(QStringLiteral("删除 Project"), QStringLiteral("trash"), danger, bar);
    m_delete->setObjectName(QStringLiteral("project-detail-modal-delete"));
    m_delete->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    actions->addWidget(m_lifecycle, 1);
    actions->addWidget(m_delete, 1);
    // The line over the bar's top edge, inside its inset.
    new OverlaidLine(bar, AppColor::borderSoft(), Qt::TopEdge);
    column->addWidget(bar);
    connect(m_lifecycle, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onLifecycleAction)
            m_callbacks.onLifecycleAction();
    });
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onDelete)
            m_callbacks.onDelete();
    });

    for (auto signal : { &ProjectsStore::projectCatalogChanged, &ProjectsStore::projectDetailsChanged,
             &ProjectsStore::projectDetailIssueChanged })
        connect(&m_store.projects(), signal, this, &ProjectDetailModal::scheduleRebuild);
    for (auto signal : { &TimelineStore::todayFlowChanged })
        connect(&m_store.timeline(), signal, this, &ProjectDetailModal::scheduleRebuild);
    for (auto signal : { &WeekPlanStore::weekPlanContextsChanged, &WeekPlanStore::weekActualAllocationChanged })
        connect(&m_store.weekPlan(), signal, this, &ProjectDetailModal::scheduleRebuild);
    rebuild();
    // The sheet opens on its harmless control: one Space on the lifecycle button would end
    // (or restart) the project.
    if (m_close)
        m_close->setFocus(Qt::OtherFocusReason);
}

ProjectCatalogRecord ProjectDetailModal::project() const
{
    for (const auto& r : m_store.projects().projectCatalog()) {
        if (r.id == m_inputs.initialProject.id)
            return r;
    }
    return m_inputs.initialProject;
}

ThemeColorToken ProjectDetailModal::colorToken() const
{
    const auto live = project();
    return live.colorToken == m_inputs.initialProject.colorToken ? m_inputs.initialColorToken
                                                                 : live.colorToken;
}

std::optional<ProjectDetailSnapshot> ProjectDetailModal::detail() const
{
    const auto& details = m_store.projects().projectDetails();
    if (const auto it = details.find(m_inputs.initialProject.id); it != details.end())
        return it->second;
    return m_inputs.initialDetail;
}

std::optional<ProjectDetailLoadIssue> ProjectDetailModal::issue() const
{
    const auto& issue = m_store.projects().projectDetailIssue();
    if (issue && issue->projectID == m_inputs.initialProject.id)
        return issue;
    return m_inputs.initialIssue;
}

std::optional<ProjectWeeklyContext> ProjectDetailModal::context() const
{
    const auto d = detail();
    if (d && d->weeklyContext)
        return d->weeklyContext;
    for (const auto& c : m_store.weekPlan().weekPlanContexts()) {
        if (c.projectID == m_inputs.initialProject.id)
            return c;
    }
    return m_inputs.initialFallbackContext;
}

double ProjectDetailModal::currentWeekDuration() const
{
    if (const auto d = detail())
        return d->weeklyActuals.empty() ? 0 : d->weeklyActuals.back().duration;
    return ProjectCatalogPresentation::allocationDuration(
        m_store.weekPlan().weekActualAllocation(), m_inputs.initialProject.id);
}

void ProjectDetailModal::enterNameEdit()
{
    m_editingName = true;
    rebuildHeader();
    m_nameField->setText(project().name);
    QTimer::singleShot(0, m_nameField, [field = QPointer<QLineEdit>(m_nameField)] {
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

void ProjectDetailModal::commitNameEdit()
{
    if (!m_editingName)
        return;
    const QString draft = m_nameField ? m_nameField->text() : QString();
    m_editingName = false;
    const auto name = ProjectPagePresentation::committedName(draft, project().name);
    // The field goes later: it may be the one reporting the focus loss right now.
    if (m_nameField) {
        m_nameField->removeEventFilter(this);
        m_nameField->hide();
    }
    if (name && m_callbacks.onRename)
        m_callbacks.onRename(*name);
    scheduleRebuild();
}

bool ProjectDetailModal::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_nameField && event->type() == QEvent::FocusOut)
        commitNameEdit();
    return QWidget::eventFilter(watched, event);
}

void ProjectDetailModal::scheduleRebuild()
{
    if (m_rebuildScheduled)
        return;
    m_rebuildScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildScheduled = false;
        rebuild();
    });
}

void ProjectDetailModal::rebuildHeader()
{
    // The window's holder, also while the colour popover has the keyboard: the colour
    // control made again keeps it, not the control Qt would find in the old one's place.
    const bool colorHeld = m_color && window()->focusWidget() == m_color;
    QWidget* old = m_header;
    // Out of the layout at once; hidden once the new one holds what the old one held.
    if (old)
        m_headerHost->removeWidget(old);
    m_nameField = nullptr;
    m_nameChip = nullptr;
    const ProjectCatalogRecord live = project();
    auto* header = new QWidget(this);
    header->setFixedHeight(58);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(AppSpacing::x5, 0, AppSpacing::x5, 0);
    row->setSpacing(AppSpacing::x3);
    m_color = new ProjectColorSelect(live.name, colorToken(), header);
    connect(m_color, &ProjectColorSelect::colorSelected, this, [this](ThemeColorToken token) {
        if (m_callbacks.onColorChange)
            m_callbacks.onColorChange(token);
    });
    row->addWidget(m_color);
    if (m_editingName) {
        m_nameField = new OutlinedLineEdit(6, AppColor::controlTrack(), AppColor::controlBorder(), header);
        m_nameField->setObjectName(QStringLiteral("project-detail-name-field"));
        m_nameField->setPlaceholderText(QStringLiteral("Project 名称"));
        m_nameField->setAccessibleName(m_nameField->placeholderText());
        m_nameField->setFixedHeight(32);
        m_nameField->setMinimumWidth(260);
        m_nameField->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold));
        // The field paints its shape and the outline over its edge.
        m_nameField->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0 8px; color: %1; }")
                                       .arg(AppColor::textPrimary().name()));
        m_nameField->installEventFilter(this);
        connect(m_nameField, &QLineEdit::returnPressed, this, &ProjectDetailModal::commitNameEdit);
        row->addWidget(m_nameField);
    } else {
        auto* chip = new NameChip(live.name, header);
        connect(chip, &QAbstractButton::clicked, this, &ProjectDetailModal::enterNameEdit);
        m_nameChip = chip;
        row->addWidget(chip);
    }
    // The row's spacing stands on both sides of the flexible space (a spacer takes none of its own).
    row->addSpacing(AppSpacing::x3);
    row->addStretch(1);
    m_close = new ShellButton(QString(), QStringLiteral("xmark"), symbolLook(12), header);
    m_close->setFixedSize(28, 28);
    m_close->setToolTip(QStringLiteral("关闭详情"));
    m_close->setAccessibleName(QStringLiteral("关闭详情"));
    m_close->setObjectName(QStringLiteral("project-detail-modal-close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (m_callbacks.onClose)
            m_callbacks.onClose();
    });
    row->addWidget(m_close);
    // The line over the bottom edge: the row is centred in all of the 58.
    new OverlaidLine(header, AppColor::borderSoft());
    m_headerHost->addWidget(header);
    m_header = header;
    if (colorHeld) {
        // Shown now, not at the layout's next turn: a hidden control keeps no keyboard.
        header->show();
        m_color->setFocus(Qt::OtherFocusReason);
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

QWidget* ProjectDetailModal::buildBody()
{
    const ProjectCatalogRecord live = project();
    const Calendar calendar = m_store.calendar();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Lifecycle.
    auto* lifecycle = new QHBoxLayout;
    lifecycle->setContentsMargins(AppSpacing::x5, AppSpacing::x3, AppSpacing::x5, 0);
    lifecycle->setSpacing(AppSpacing::x2);
    lifecycle->addWidget(new StatusDot(ProjectWidgets::statusColor(live.status), 7, body));
    QLabel* statusText = DrawerPainting::label(ProjectCatalogPresentation::statusName(live.status),
        AppUIFontSize::caption, QFont::Medium, AppColor::textMuted(), body);
    statusText->setObjectName(QStringLiteral("project-detail-status"));
    lifecycle->addWidget(statusText);
    lifecycle->addStretch(1);
    column->addLayout(lifecycle);

    // This week.
    const auto ctx = context();
    auto* week = new QWidget;
    auto* weekColumn = new QVBoxLayout(week);
    weekColumn->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    weekColumn->setSpacing(0);
    weekColumn->addWidget(DrawerPainting::label(
        QStringLiteral("本周实际"), AppUIFontSize::micro, QFont::Medium, AppColor::textFaint(), week));
    weekColumn->addSpacing(AppSpacing::x2);
    QLabel* value = DrawerPainting::label(ProjectCatalogPresentation::durationText(currentWeekDuration()), 27,
        QFont::Medium, AppColor::textPrimary(), week);
    value->setFont(DrawerPainting::font(27, QFont::Medium, true));
    value->setObjectName(QStringLiteral("project-detail-week-value"));
    weekColumn->addWidget(value);
    weekColumn->addSpacing(AppSpacing::x5);
    auto* facts = new QVBoxLayout;
    facts->setSpacing(AppSpacing::x3);
    facts->addWidget(fact(
        QStringLiteral("本周目标"), ctx && ctx->goalText ? *ctx->goalText : QStringLiteral("未设置"), week));
    facts->addWidget(
        fact(QStringLiteral("时间参考"), ProjectCatalogPresentation::timeReferenceText(ctx), week));
    weekColumn->addLayout(facts);
    column->addWidget(withLine(week, body));

    const auto snapshot = detail();
    const ThemeColorToken color = colorToken();
    m_retry = nullptr;
    if (snapshot) {
        auto* history = new QWidget;
        auto* historyColumn = new QVBoxLayout(history);
        historyColumn->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
        historyColumn->setSpacing(AppSpacing::x3);
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(DrawerPainting::label(QStringLiteral("每周实际时长 · 最近 6 周"),
            AppUIFontSize::caption, QFont::DemiBold, AppColor::textSecondary(), history));
        // The row takes the column's 12, on both sides of its flexible space (a spacer takes none of its own).
        titleRow->addSpacing(AppSpacing::x3);
        titleRow->addStretch(1);
        titleRow->addWidget(DrawerPainting::label(
            QStringLiteral("全部累计 ") + ProjectCatalogPresentation::durationText(snapshot->totalDuration),
            AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), history));
        historyColumn->addLayout(titleRow);
        historyColumn->addWidget(new ProjectHistoryChart(snapshot->weeklyActuals, color, calendar, history));
        column->addWidget(withLine(history, body));

        auto* actual = new QWidget;
        auto* actualColumn = new QVBoxLayout(actual);
        actualColumn->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
        actualColumn->setSpacing(AppSpacing::x2);
        auto* actualTitle = new QHBoxLayout;
        actualTitle->setSpacing(AppSpacing::x3);
        actualTitle->addWidget(DrawerPainting::label(QStringLiteral("实际明细"), AppUIFontSize::caption,
            QFont::DemiBold, AppColor::textSecondary(), actual));
        // The row's spacing stands on both sides of the flexible space.
        actualTitle->addSpacing(AppSpacing::x3);
        actualTitle->addStretch(1);
        QLabel* badge = DrawerPainting::label(
            QStringLiteral("本周"), AppUIFontSize::micro, QFont::Medium, AppColor::textMuted(), actual);
        badge->setFixedHeight(24);
        badge->setContentsMargins(AppSpacing::x2, 0, AppSpacing::x2, 0);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px; color: %2;")
                                 .arg(AppColor::controlSelected().name(), AppColor::textMuted().name()));
        actualTitle->addWidget(badge);
        actualColumn->addLayout(actualTitle);
        if (snapshot->currentWeekBlocks.empty()) {
            QLabel* none = DrawerPainting::label(QStringLiteral("本周还没有属于这个 Project 的实际时间。"),
                AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), actual);
            LabelInsets::set(none, QMargins(0, AppSpacing::x5, 0, AppSpacing::x5));
            actualColumn->addWidget(none);
        } else {
            const QDateTime now = m_store.timeline().todayFlow().now;
            // The days 16 apart; in each, the label 4 above its rows, the rows without spacing.
            auto* days = new QVBoxLayout;
            days->setContentsMargins(0, 0, 0, 0);
            days->setSpacing(AppSpacing::x4);
            for (const auto& group :
                ProjectCatalogPresentation::actualDayGroups(snapshot->currentWeekBlocks, calendar)) {
                auto* entry = new QVBoxLayout;
                entry->setContentsMargins(0, 0, 0, 0);
                entry->setSpacing(AppSpacing::x1);
                QLabel* day = DrawerPainting::label(
                    ProjectCatalogPresentation::actualDayLabel(group.date, now, calendar),
                    AppUIFontSize::micro, QFont::Medium, AppColor::textFaint(), actual);
                day->setObjectName(QStringLiteral("project-detail-day"));
                day->setContentsMargins(0, AppSpacing::x2, 0, 0);
                entry->addWidget(day);
                auto* rows = new QVBoxLayout;
                rows->setContentsMargins(0, 0, 0, 0);
                rows->setSpacing(0);
                for (const auto& block : group.blocks)
                    rows->addWidget(new ProjectActualBlockRow(block, color, calendar, actual));
                entry->addLayout(rows);
                days->addLayout(entry);
            }
            actualColumn->addLayout(days);
        }
        column->addWidget(actual);
    } else if (issue()) {
        auto* failure = new QHBoxLayout;
        failure->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
        failure->setSpacing(AppSpacing::x3);
        failure->addWidget(DrawerPainting::label(QStringLiteral("Project 详情暂时无法读取"),
            AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), body));
        // The row's spacing stands on both sides of the flexible space.
        failure->addSpacing(AppSpacing::x3);
        failure->addStretch(1);
        auto* retry = new ShellButton(QString(), QStringLiteral("arrow.clockwise"), symbolLook(AppUIFontSize::body), body);
        retry->setFixedSize(28, 28);
        retry->setToolTip(QStringLiteral("重新读取"));
        retry->setAccessibleName(QStringLiteral("重新读取"));
        retry->setObjectName(QStringLiteral("project-detail-retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (m_callbacks.onRetry)
                m_callbacks.onRetry();
        });
        m_retry = retry;
        failure->addWidget(retry);
        column->addLayout(failure);
    } else {
        auto* loading = new QHBoxLayout;
        loading->setContentsMargins(0, AppSpacing::x8, 0, AppSpacing::x8);
        loading->addWidget(new AppLoadingIndicator(AppControlSize::small, body), 0, Qt::AlignCenter);
        column->addLayout(loading);
    }
    column->addStretch(1);
    return body;
}

void ProjectDetailModal::rebuild()
{
    // The header (with an open colour popup) is made again only when what it shows changed.
    const ProjectCatalogRecord live = project();
    const auto headerKey = std::make_tuple(live.name, live.status, colorToken());
    if (!m_editingName) {
        if (!m_header || headerKey != m_headerKey)
            rebuildHeader();
    } else if (m_color) {
        m_color->setSelection(live.name, colorToken());
    }
    m_headerKey = headerKey;
    // A redraw keeps the body where the user scrolled it.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    DrawerPainting::setScrollContent(m_scroll, buildBody());
    if (scrolled > 0) {
        m_scroll->widget()->adjustSize();
        m_scroll->verticalScrollBar()->setValue(scrolled);
    }
    const bool ongoing = project().status == ProjectLifecycleStatus::ongoing;
    m_lifecycle->setText(ongoing ? QStringLiteral("结束 Project") : QStringLiteral("重新开始"));
    m_lifecycle->setSymbol(
        ongoing ? QStringLiteral("stop.circle") : QStringLiteral("arrow.counterclockwise"));
}

void ProjectDetailModal::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::large, AppColor::canvas(), AppColor::border());
}

void ProjectDetailModal::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter p(this);
    paintOutlinedShape(p);
}
