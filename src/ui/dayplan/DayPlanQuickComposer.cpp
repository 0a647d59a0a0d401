#include "ui/dayplan/DayPlanQuickComposer.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/controls/EdgeLine.h"
#include "ui/controls/PaintedAccessibility.h"

#include "ui/todos/TodoControls.h"

#include "app/dayplan/DayPlanTexts.h"
#include "app/projects/ProjectsStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "ui/icons/AppIcons.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/projects/NewProjectSheet.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void tint(QWidget* field, const QColor& text)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    field->setPalette(palette);
}

ShellButton::Look segmentLook(bool selected)
{
    ShellButton::Look look;
    look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
    look.fill = selected ? AppColor::controlSelected() : QColor(Qt::transparent);
    look.radius = 5;
    look.font = DrawerPainting::font(AppUIFontSize::meta, selected ? QFont::DemiBold : QFont::Normal);
    look.paddingLeft = 6;
    look.paddingRight = 6;
    look.fixedHeight = 28;
    return look;
}

// The chip's project popover: the rounded body with its arrow on the chip's bottom edge (or on
// its top edge from above the chip when the screen has no room below).
class ProjectPopover : public QFrame {
public:
    static constexpr int arrow = 7;
    explicit ProjectPopover(QWidget* parent)
        : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    void place(QWidget* chip)
    {
        const DrawerPainting::ArrowPlacement placement = DrawerPainting::arrowPlacement(chip, size(), 2);
        m_arrowOnTop = placement.arrowOnTop;
        // The arrow's room on its edge, so the rows keep the full inset (the height stays).
        layout()->setContentsMargins(AppSpacing::x2, AppSpacing::x2 + (m_arrowOnTop ? arrow : 0), AppSpacing::x2,
            AppSpacing::x2 + (m_arrowOnTop ? 0 : arrow));
        m_tipX = placement.tipX;
        move(placement.at);
        reshape();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::arrowPopover(painter, rect(), arrow, m_tipX, m_arrowOnTop, AppColor::panel());
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        reshape();
    }

private:
    void reshape()
    {
        DesktopCompositing::shapeWhereNotBlended(this, DrawerPainting::arrowPopoverPath(rect(), arrow, m_tipX, m_arrowOnTop));
    }

    qreal m_tipX = 0;
    bool m_arrowOnTop = true;
};

} // namespace

DayPlanQuickComposer::DayPlanQuickComposer(ProjectsStore& projects, TimelineStore& timeline, Options options, QWidget* parent)
    : DayPlanCard(AppColor::controlSelected(), QColor(), AppRadius::medium, AppSpacing::x6, parent)
    , m_projects(projects)
    , m_timeline(timeline)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("dayPlanQuickComposer"));
    setMinimumHeight(166);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, AppSpacing::x5, 22, 18);
    column->setSpacing(0);

    auto* titleRow = new EdgeLine(false, AppColor::border(), this);
    titleRow->setFixedHeight(72);
    auto* titleLayout = new QVBoxLayout(titleRow);
    titleLayout->setContentsMargins(2, 0, 2, AppSpacing::x3);
    m_title = new QLineEdit(titleRow);
    m_title->setObjectName(QStringLiteral("composerTitle"));
    m_title->setFrame(false);
    QFont titleFont = DrawerPainting::font(19, QFont::Medium);
    m_title->setFont(titleFont);
    tint(m_title, AppColor::textPrimary());
    titleLayout->addStretch(1);
    titleLayout->addWidget(m_title);
    titleLayout->addStretch(1);
    column->addWidget(titleRow);
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.title = text;
        m_save->setEnabled(!text.trimmed().isEmpty());
    });
    connect(m_title, &QLineEdit::returnPressed, this, &DayPlanQuickComposer::saveRequested);

    m_noteGap = new QWidget(this);
    m_noteGap->setFixedHeight(AppSpacing::x4);
    column->addWidget(m_noteGap);
    m_noteBox = new TodoNoteField(this);
    m_note = m_noteBox->editor();
    m_note->setObjectName(QStringLiteral("composerNote"));
    column->addWidget(m_noteBox);

    // Why the last save did not take, with its retry.
    m_issueRow = new QWidget(this);
    m_issueRow->setObjectName(QStringLiteral("composerSaveIssue"));
    auto* issueLayout = new QHBoxLayout(m_issueRow);
    issueLayout->setContentsMargins(2, AppSpacing::x3, 0, 0);
    issueLayout->setSpacing(AppSpacing::x2);
    auto* mark = new QLabel(m_issueRow);
    mark->setPixmap(AppIcons::symbol(QStringLiteral("exclamationmark.circle"), AppColor::warning(), AppUIFontSize::body, devicePixelRatioF()));
    issueLayout->addWidget(mark, 0, Qt::AlignTop);
    auto* issueLines = new QVBoxLayout;
    issueLines->setSpacing(2);
    m_issueHeadline = DrawerPainting::label(QString(), AppUIFontSize::meta, QFont::Medium, AppColor::textSecondary(), m_issueRow);
    m_issueHeadline->setTextFormat(Qt::PlainText);
    m_issueDetail = DrawerPainting::label(QString(), AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), m_issueRow);
    m_issueDetail->setTextFormat(Qt::PlainText);
    m_issueDetail->setWordWrap(true);
    issueLines->addWidget(m_issueHeadline);
    issueLines->addWidget(m_issueDetail);
    issueLayout->addLayout(issueLines, 1);
    ShellButton::Look retryLook
        = ShellButton::plainLook(AppColor::textSecondary(), DrawerPainting::font(AppUIFontSize::caption, QFont::Medium));
    retryLook.radius = AppRadius::small;
    // A plain button is its label alone: the keyboard's ring lies outside it.
    retryLook.paddingLeft = retryLook.paddingRight = 0;
    retryLook.fixedHeight = 0;
    m_retry = new ShellButton(QStringLiteral("重试"), QString(), retryLook, m_issueRow);
    m_retry->setObjectName(QStringLiteral("composerRetry"));
    connect(m_retry, &QAbstractButton::clicked, this, &DayPlanQuickComposer::retryRequested);
    issueLayout->addWidget(m_retry, 0, Qt::AlignVCenter);
    m_issueRow->hide();
    column->addWidget(m_issueRow);

    column->addSpacing(AppSpacing::x4);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(10);
    ShellButton::Look chipLook;
    chipLook.foreground = AppColor::textSecondary();
    chipLook.fill = AppColor::controlTrack();
    chipLook.radius = AppRadius::small;
    chipLook.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Normal);
    chipLook.iconSize = AppUIFontSize::micro;
    chipLook.iconAfterText = true;
    // The name, then a flexible gap of at least 4, then the chevron at the trailing edge; the row's
    // spacing of 9 stands on both sides of the gap.
    chipLook.iconAtTrailingEdge = true;
    chipLook.spacing = 9 + AppSpacing::x1 + 9;
    chipLook.paddingLeft = 10 + 6 + 9;
    chipLook.paddingRight = 10;
    chipLook.fixedHeight = 34;
    chipLook.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    m_chip = new ShellButton(QStringLiteral("未分配"), QStringLiteral("chevron.down"), chipLook, this);
    m_chip->setObjectName(QStringLiteral("composerProjectChip"));
    m_chip->setFixedSize(138, 34);
    connect(m_chip, &QAbstractButton::clicked, this, [this] {
        if (m_popover && m_popover->isVisible())
            m_popover->close();
        else
            openProjectPopover();
    });
    controls->addWidget(m_chip);

    m_segments = new DayPlanCard(AppColor::controlTrack(), QColor(), AppRadius::small, 0, this);
    m_segments->setFixedSize(142, 34);
    m_segments->setAccessibleName(QStringLiteral("加入位置"));
    auto* segmentRow = new QHBoxLayout(m_segments);
    segmentRow->setContentsMargins(3, 3, 3, 3);
    segmentRow->setSpacing(2);
    m_core = new ShellButton(QStringLiteral("核心任务"), QString(), segmentLook(false), m_segments);
    m_core->setObjectName(QStringLiteral("composerCoreSegment"));
    m_task = new ShellButton(QStringLiteral("任务"), QString(), segmentLook(true), m_segments);
    m_task->setObjectName(QStringLiteral("composerTaskSegment"));
    for (QAbstractButton* segment : { static_cast<QAbstractButton*>(m_core), static_cast<QAbstractButton*>(m_task) })
        PaintedAccessibility::setExclusiveChoice(segment);
    segmentRow->addWidget(m_core, 1);
    segmentRow->addWidget(m_task, 1);
    connect(m_core, &QAbstractButton::clicked, this, [this] {
        m_draft.destination = DayPlanDestination::core;
        refresh();
    });
    connect(m_task, &QAbstractButton::clicked, this, [this] {
        m_draft.destination = DayPlanDestination::task;
        refresh();
    });
    controls->addWidget(m_segments);
    controls->addStretch(1);
    // The row's 10 on both sides of a gap of at least 12 (a spacer takes none of its own).
    controls->addSpacing(AppSpacing::x3 + 10);
    m_cancel = DayPlanControls::iconButton(
        QStringLiteral("xmark"), QStringLiteral("取消"), 34, AppColor::textMuted(), QColor(), this);
    m_cancel->setObjectName(QStringLiteral("composerCancel"));
    connect(m_cancel, &QAbstractButton::clicked, this, &DayPlanQuickComposer::cancelRequested);
    controls->addWidget(m_cancel);
    m_save = DayPlanControls::iconButton(QStringLiteral("checkmark"), QStringLiteral("添加"), 34,
        AppColor::onAction(), AppColor::action(), this);
    m_save->setObjectName(QStringLiteral("composerSave"));
    connect(m_save, &QAbstractButton::clicked, this, &DayPlanQuickComposer::saveRequested);
    controls->addWidget(m_save);
    column->addLayout(controls);

    // The chip's colour dot sits inside its left padding.
    m_chipDot = DayPlanControls::dot(AppColor::projectNeutral(), 6, m_chip);
    m_chipDot->move(10, 14);
    connect(&m_projects, &ProjectsStore::directionChanged, this, &DayPlanQuickComposer::refresh);
    refresh();
}

std::optional<TypedDraftHolder::Draft> DayPlanQuickComposer::typedDraft() const
{
    std::optional<Draft> typed = draftOf(*this, Kind::todo, m_draft.title);
    if (typed)
        typed->editingTodoID = m_draft.editingTodoID;
    return typed;
}

void DayPlanQuickComposer::setDraft(const DayPlanComposerState& draft, const QString& note)
{
    m_draft = draft;
    m_title->setText(draft.title);
    m_note->setPlainText(note);
    showSaveIssue(std::nullopt);
    refresh();
}

void DayPlanQuickComposer::showSaveIssue(const std::optional<DayPlanComposerSaveIssue>& issue)
{
    m_saveIssue = issue;
    m_issueHeadline->setText(issue ? issue->headline : QString());
    m_issueDetail->setText(issue ? issue->detail : QString());
    m_issueRow->setVisible(issue.has_value());
    updateGeometry();
}

QString DayPlanQuickComposer::note() const { return m_note->toPlainText(); }

void DayPlanQuickComposer::setShowsDestinationPicker(bool shows)
{
    m_options.showsDestinationPicker = shows;
    refresh();
}

void DayPlanQuickComposer::focusTitle()
{
    QTimer::singleShot(0, m_title, [field = m_title] { field->setFocus(Qt::OtherFocusReason); });
}

void DayPlanQuickComposer::refresh()
{
    const bool editing = m_draft.editingTodoID.has_value();
    m_title->setPlaceholderText(editing ? QStringLiteral("任务标题") : QStringLiteral("写下任务"));
    m_title->setAccessibleName(m_title->placeholderText());
    m_noteBox->setVisible(editing && m_options.showsNote);
    m_noteGap->setVisible(editing && m_options.showsNote);
    m_segments->setVisible(m_options.showsDestinationPicker);
    m_core->setLook(segmentLook(m_draft.destination == DayPlanDestination::core));
    m_task->setLook(segmentLook(m_draft.destination == DayPlanDestination::task));
    m_core->setChecked(m_draft.destination == DayPlanDestination::core);
    m_task->setChecked(m_draft.destination == DayPlanDestination::task);
    m_save->setToolTip(editing ? QStringLiteral("保存") : QStringLiteral("添加"));
    m_save->setAccessibleName(m_save->toolTip());
    m_save->setEnabled(!m_draft.title.trimmed().isEmpty());

    const auto projects = dayPlanProjects(m_projects.direction().directions);
    QString name = QStringLiteral("未分配");
    QColor color = AppColor::projectNeutral();
    if (m_draft.projectID) {
        for (const Direction& project : projects) {
            if (project.id == *m_draft.projectID) {
                name = project.name;
                color = AppColor::projectColor(ProjectColorPresentation::token(
                    project, ProjectColorPresentation::resolvedTokens(projects)));
                break;
            }
        }
    }
    m_chip->setText(name);
    m_chipDot->deleteLater();
    m_chipDot = DayPlanControls::dot(color, 6, m_chip);
    m_chipDot->move(10, 14);
    m_chipDot->show();
}

void DayPlanQuickComposer::chooseProject(std::optional<QUuid> projectID)
{
    m_draft.projectID = projectID;
    if (m_popover)
        m_popover->close();
    refresh();
}

void DayPlanQuickComposer::openProjectPopover()
{
    if (m_popover)
        m_popover->deleteLater();
    auto* popover = new ProjectPopover(this);
    popover->setObjectName(QStringLiteral("composerProjectPopover"));
    popover->setFixedWidth(220);
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(AppSpacing::x2, AppSpacing::x2 + ProjectPopover::arrow, AppSpacing::x2, AppSpacing::x2);
    column->setSpacing(2);
    auto row = [popover, column](const QString& title, const QColor& color, const QString& symbol) {
        ShellButton::Look look
            = ShellButton::plainLook(AppColor::textSecondary(), DrawerPainting::font(AppUIFontSize::meta, QFont::Normal));
        look.radius = AppRadius::small;
        look.iconSize = symbol.isEmpty() ? 0 : AppUIFontSize::body;
        look.iconBox = 6;
        look.paddingLeft = symbol.isEmpty() ? AppSpacing::x2 + 6 + AppSpacing::x2 : AppSpacing::x2;
        // The inset, and the row's spacing before the flexible space that ends it.
        look.paddingRight = AppSpacing::x2 + AppSpacing::x2;
        look.fixedHeight = AppSpacing::x8;
        look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        auto* button = new ShellButton(title, symbol, look, popover);
        button->setObjectName(title);
        if (symbol.isEmpty()) {
            QWidget* mark = DayPlanControls::dot(color, 6, button);
            mark->move(AppSpacing::x2, 13);
        }
        column->addWidget(button);
        return button;
    };
    auto divider = [popover, column] {
        column->addSpacing(AppSpacing::x1);
        column->addWidget(DrawerPainting::hairline(AppColor::borderSoft(), popover));
        column->addSpacing(AppSpacing::x1);
    };
    connect(row(QStringLiteral("未分配"), AppColor::projectNeutral(), QString()), &QAbstractButton::clicked,
        this, [this] { chooseProject(std::nullopt); });
    const auto projects = dayPlanProjects(m_projects.direction().directions);
    const auto tokens = ProjectColorPresentation::resolvedTokens(projects);
    if (!projects.empty())
        divider();
    for (const Direction& project : projects) {
        const QColor color = AppColor::projectColor(ProjectColorPresentation::token(project, tokens));
        connect(row(project.name, color, QString()), &QAbstractButton::clicked, this,
            [this, id = project.id] { chooseProject(id); });
    }
    divider();
    ShellButton* create = row(QStringLiteral("新建 Project"), QColor(), QStringLiteral("plus"));
    connect(create, &QAbstractButton::clicked, this, [this] {
        if (m_popover)
            m_popover->close();
        QPointer<DayPlanQuickComposer> self(this);
        auto chosen = [self](QUuid id) {
            if (self)
                self->chooseProject(id);
        };
        if (m_options.createProject)
            m_options.createProject(chosen);
        else
            NewProjectSheet::present(m_projects, m_timeline, this, [chosen](const Theme& project) { chosen(project.id); });
    });
    m_popover = popover;
    PopupAnchor::closingPressStaysOff(popover, m_chip);
    popover->adjustSize();
    popover->place(m_chip);
    popover->show();
    PopupAnchor::takeKeyboard(popover);
}
