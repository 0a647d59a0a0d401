#include "ui/projects/NewProjectSheet.h"
#include "ui/controls/OutlinedControl.h"

#include "core/text/LocalizedTextOrder.h"

#include "app/projects/ProjectsStore.h"
#include "app/timeline/TimelineStore.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/projects/ProjectControls.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace NewProjectRules {

bool hasDuplicate(const std::vector<QString>& catalogNames, const QString& trimmedName)
{
    const QString wanted = foldedForComparison(trimmedName);
    for (const QString& name : catalogNames) {
        if (foldedForComparison(name) == wanted)
            return true;
    }
    return false;
}

} // namespace NewProjectRules

namespace {

ShellButton::Look buttonLook(bool primary)
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
    look.fixedHeight = 30;
    look.paddingLeft = look.paddingRight = AppSpacing::x3;
    look.radius = AppRadius::small;
    if (primary) {
        look.foreground = AppColor::textPrimary();
        look.fill = AppColor::action();
        look.border = AppColor::actionHover();
        look.iconSize = 12;
    } else {
        look.foreground = AppColor::textMuted();
    }
    return look;
}

} // namespace

NewProjectSheet::NewProjectSheet(ProjectsStore& projects, TimelineStore& timeline, Created onCreated, QWidget* parent)
    : QWidget(parent)
    , m_projects(projects)
    , m_timeline(timeline)
    , m_onCreated(std::move(onCreated))
    , m_color(timeline.suggestedProjectColor())
{
    setObjectName(QStringLiteral("new-project-sheet"));
    setFixedWidth(400);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#new-project-sheet { background: %1; border-radius: 12px; }")
                      .arg(AppColor::raisedSurface().name()));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(0);

    // The rows' own stacks take the framework's default spacing, 8 as elsewhere in the program
    // (a nested Qt row would take its column's 0).
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x2);
    header->addWidget(DrawerPainting::label(QStringLiteral("新建 Project"), AppUIFontSize::heading,
        QFont::DemiBold, AppColor::textPrimary(), this));
    header->addStretch(1);
    ShellButton::Look closeLook = buttonLook(false);
    // The symbol at the default size, centred in its 28 square.
    closeLook.iconSize = AppUIFontSize::body;
    closeLook.paddingLeft = closeLook.paddingRight = (28 - AppUIFontSize::body) / 2;
    closeLook.fixedHeight = 28;
    auto* closeButton = new ShellButton(QString(), QStringLiteral("xmark"), closeLook, this);
    closeButton->setFixedSize(28, 28);
    closeButton->setToolTip(QStringLiteral("关闭"));
    closeButton->setAccessibleName(QStringLiteral("关闭"));
    connect(closeButton, &QAbstractButton::clicked, this, &NewProjectSheet::close);
    header->addWidget(closeButton);
    column->addLayout(header);
    column->addSpacing(AppSpacing::x5);

    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(AppSpacing::x2);
    nameBox->addWidget(DrawerPainting::label(
        QStringLiteral("名称"), AppUIFontSize::meta, QFont::DemiBold, AppColor::textSecondary(), this));
    m_name = new OutlinedLineEdit(AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder(), this);
    m_name->setObjectName(QStringLiteral("project-name-field"));
    m_name->setPlaceholderText(QStringLiteral("Project 名称"));
    m_name->setAccessibleName(m_name->placeholderText());
    m_name->setFixedHeight(38);
    m_name->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::Normal));
    // The field paints its shape and the outline over its edge; the text starts 12 in.
    m_name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0 12px; color: %1; }")
                              .arg(AppColor::textPrimary().name()));
    nameBox->addWidget(m_name);
    m_warning = DrawerPainting::label(
        QStringLiteral("已有同名 Project"), AppUIFontSize::micro, QFont::Normal, AppColor::warning(), this);
    nameBox->addWidget(m_warning);
    column->addLayout(nameBox);
    column->addSpacing(AppSpacing::x5);

    auto* colorBox = new QVBoxLayout;
    // The swatches' rings reach 3 points beyond the grid's 22-point rows; the gaps around
    // the grid are measured from the swatches.
    colorBox->setSpacing(AppSpacing::x3 - 3);
    colorBox->addWidget(DrawerPainting::label(
        QStringLiteral("颜色"), AppUIFontSize::meta, QFont::DemiBold, AppColor::textSecondary(), this));
    m_grid = new ProjectSwatchGrid(m_color, QStringLiteral("选择 Project 颜色"), this, true);
    connect(m_grid, &ProjectSwatchGrid::picked, this, [this](ThemeColorToken token) {
        m_color = token;
        m_grid->setSelection(token);
    });
    auto* gridLine = new QHBoxLayout;
    gridLine->addWidget(m_grid);
    gridLine->addStretch(1);
    colorBox->addLayout(gridLine);
    column->addLayout(colorBox);
    column->addSpacing(AppSpacing::x5 - 3);

    auto* footer = new QHBoxLayout;
    footer->setSpacing(AppSpacing::x2);
    footer->addStretch(1);
    auto* cancel = new ShellButton(QStringLiteral("取消"), QString(), buttonLook(false), this);
    connect(cancel, &QAbstractButton::clicked, this, &NewProjectSheet::close);
    footer->addWidget(cancel);
    m_create = new ShellButton(QStringLiteral("创建"), QStringLiteral("plus"), buttonLook(true), this);
    m_create->setObjectName(QStringLiteral("project-create-confirm"));
    connect(m_create, &QAbstractButton::clicked, this, &NewProjectSheet::create);
    footer->addWidget(m_create);
    column->addLayout(footer);

    connect(m_name, &QLineEdit::textChanged, this, &NewProjectSheet::refresh);
    connect(m_name, &QLineEdit::returnPressed, this, &NewProjectSheet::create);
    connect(&m_projects, &ProjectsStore::projectCatalogChanged, this, &NewProjectSheet::refresh);
    refresh();
}

NewProjectSheet* NewProjectSheet::present(ProjectsStore& projects, TimelineStore& timeline, QWidget* anchor, Created onCreated)
{
    auto* sheet = new NewProjectSheet(projects, timeline, std::move(onCreated));
    WindowSheetHost::Options options;
    options.drawsCard = false;
    WindowSheetHost::present(anchor, sheet, options);
    return sheet;
}

QString NewProjectSheet::trimmedName() const { return m_name->text().trimmed(); }

bool NewProjectSheet::hasDuplicateName() const
{
    std::vector<QString> names;
    for (const auto& record : m_projects.projectCatalog())
        names.push_back(record.name);
    return NewProjectRules::hasDuplicate(names, trimmedName());
}

void NewProjectSheet::refresh()
{
    const bool blank = trimmedName().isEmpty();
    const bool duplicate = !blank && hasDuplicateName();
    m_warning->setVisible(duplicate);
    m_create->setEnabled(!blank && !duplicate);
}


bool NewProjectSheet::create()
{
    if (trimmedName().isEmpty() || hasDuplicateName())
        return false;
    const QPointer<NewProjectSheet> self(this);
    const auto created = m_timeline.createProject(trimmedName(), m_color);
    if (!self || !created)
        return false;
    if (m_onCreated)
        m_onCreated(*created);
    close();
    return true;
}

void NewProjectSheet::close()
{
    if (WindowSheetHost::hostFor(this))
        WindowSheetHost::dismiss(this);
    else
        hide();
}

void NewProjectSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, m_name, [field = QPointer<QLineEdit>(m_name)] {
        if (field)
            field->setFocus(Qt::OtherFocusReason);
    });
}
