#include "ui/projects/ProjectLedger.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/FocusRing.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/projects/ProjectControls.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int ledgerInset = 28;

QLabel* title(const QString& text, QWidget* parent)
{
    return DrawerPainting::label(text, AppUIFontSize::micro, QFont::DemiBold, AppColor::textFaint(), parent);
}

// A button that is only a click area around the cells it holds.
class CellButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // Plain: nothing of its own under the pointer or the press; only the keyboard's ring.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        FocusRing::paint(painter, this, QRectF(rect()), AppRadius::small);
    }
};

class Swatch : public QWidget {
public:
    Swatch(ThemeColorToken token, QWidget* parent)
        : QWidget(parent)
        , m_token(token)
    {
        setFixedSize(13, 13);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColor::projectColor(m_token));
        p.drawRoundedRect(rect(), 3, 3);
    }

private:
    ThemeColorToken m_token;
};

class ElidedLabel : public QLabel {
public:
    ElidedLabel(const QString& text, QWidget* parent)
        : QLabel(parent)
        , m_full(text)
    {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(20);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString m_full;
};

} // namespace

ProjectLedgerHeader::ProjectLedgerHeader(const ProjectLedgerColumns& columns, QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(38);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AppColor::panel());
    setPalette(pal);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ledgerInset, 0, ledgerInset, 0);
    row->setSpacing(AppSpacing::x4);
    QLabel* project = title(QStringLiteral("Project"), this);
    project->setFixedWidth(columns.projectWidth);
    row->addWidget(project);
    if (columns.showsContext) {
        row->addWidget(title(QStringLiteral("本周目标"), this), 1);
    } else {
        // The row's 16 on both sides of the spacer that stands in for the column.
        row->addSpacing(AppSpacing::x4);
        row->addStretch(1);
    }
    QLabel* actual = title(QStringLiteral("本周实际"), this);
    actual->setFixedWidth(columns.actualWidth);
    row->addWidget(actual);
    if (columns.showsRecentContact) {
        QLabel* recent = title(QStringLiteral("最近接触"), this);
        recent->setFixedWidth(columns.recentWidth);
        row->addWidget(recent);
    }
    QLabel* status = title(QStringLiteral("状态"), this);
    status->setFixedWidth(columns.statusWidth);
    row->addWidget(status);
    // The line lies over the bottom edge: the titles are centred in all of the 38.
    new OverlaidLine(this, AppColor::border());
}

ProjectLedgerRow::ProjectLedgerRow(ProjectsStore& store, const Inputs& in, QWidget* parent)
    : QWidget(parent)
    , m_inputs(in)
{
    setMinimumHeight(72);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ledgerInset, 0, ledgerInset, 0);
    row->setSpacing(AppSpacing::x4);

    auto* open = new CellButton(this);
    open->setMinimumHeight(72);
    open->setObjectName(
        QStringLiteral("project-row-") + in.project.id.toString(QUuid::WithoutBraces).toUpper());
    m_open = open;
    KeyboardKeeper::markItemPart(open, in.project.id.toString(), QStringLiteral("open"), KeyboardKeeper::Part::keeps);
    auto* cells = new QHBoxLayout(open);
    cells->setContentsMargins(0, 0, 0, 0);
    buildCells();
    row->addWidget(open, 1);
    connect(open, &QAbstractButton::clicked, this, &ProjectLedgerRow::selected);

    auto* statusBox = new QWidget(this);
    statusBox->setFixedWidth(in.columns.statusWidth);
    auto* statusLine = new QHBoxLayout(statusBox);
    statusLine->setContentsMargins(0, 0, 0, 0);
    m_status = new ProjectStatusSelect(store, in.project, statusBox);
    statusLine->addWidget(m_status);
    statusLine->addStretch(1);
    row->addWidget(statusBox);
    // The page rebuilds its rows later, so the row outlives its own click.
    connect(m_status, &ProjectStatusSelect::statusChanged, this, &ProjectLedgerRow::statusChanged);
    // Over the bottom edge, inside the row's 72.
    new OverlaidLine(this, AppColor::borderSoft());
}

void ProjectLedgerRow::setInputs(const Inputs& in)
{
    if (in == m_inputs)
        return;
    // The columns are the page's: a change of columns makes new rows.
    const bool cellsChanged = in.project != m_inputs.project || in.colorToken != m_inputs.colorToken
        || in.context != m_inputs.context || in.actualDuration != m_inputs.actualDuration
        || in.recentText != m_inputs.recentText || in.columns != m_inputs.columns;
    m_inputs = in;
    m_status->setProject(in.project);
    if (cellsChanged)
        buildCells();
    update();
}

void ProjectLedgerRow::buildCells()
{
    const Inputs& in = m_inputs;
    m_open->setAccessibleName(in.project.name + QStringLiteral("，打开 Project 详情"));
    if (m_cells) {
        m_cells->hide();
        m_cells->deleteLater();
    }
    m_cells = new QWidget(m_open);
    m_cells->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_open->layout()->addWidget(m_cells);
    auto* cells = new QHBoxLayout(m_cells);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(AppSpacing::x4);

    auto* projectCell = new QWidget(m_cells);
    projectCell->setFixedWidth(in.columns.projectWidth);
    auto* projectLine = new QHBoxLayout(projectCell);
    projectLine->setContentsMargins(0, 0, 0, 0);
    projectLine->setSpacing(AppSpacing::x3);
    projectLine->addWidget(new Swatch(in.colorToken, projectCell));
    auto* name = new ElidedLabel(in.project.name, projectCell);
    name->setFont(DrawerPainting::font(AppUIFontSize::body, QFont::DemiBold));
    DrawerPainting::setLabelColor(name, AppColor::textPrimary());
    name->setObjectName(QStringLiteral("projectName"));
    projectLine->addWidget(name, 1);
    cells->addWidget(projectCell);

    if (in.columns.showsContext) {
        auto* contextCell = new QWidget(m_cells);
        auto* lines = new QVBoxLayout(contextCell);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(AppSpacing::x1);
        const bool hasGoal = in.context && in.context->goalText;
        auto* goal = new ElidedLabel(
            hasGoal ? *in.context->goalText : QStringLiteral("本周未设置目标"), contextCell);
        goal->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
        DrawerPainting::setLabelColor(goal, hasGoal ? AppColor::textSecondary() : AppColor::textMuted());
        lines->addWidget(goal);
        lines->addWidget(DrawerPainting::label(ProjectCatalogPresentation::timeReferenceText(in.context),
            AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), contextCell));
        cells->addWidget(contextCell, 1, Qt::AlignVCenter); // the two lines 4 apart, not spread over the row
    } else {
        cells->addSpacing(AppSpacing::x4);
        cells->addStretch(1);
    }

    QLabel* actual = DrawerPainting::label(ProjectCatalogPresentation::durationText(in.actualDuration),
        AppUIFontSize::meta, QFont::Medium, AppColor::textSecondary(), m_cells);
    actual->setObjectName(QStringLiteral("projectActual"));
    actual->setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium, true));
    actual->setFixedWidth(in.columns.actualWidth);
    cells->addWidget(actual);
    if (in.columns.showsRecentContact) {
        QLabel* recent = DrawerPainting::label(
            in.recentText, AppUIFontSize::meta, QFont::Normal, AppColor::textFaint(), m_cells);
        recent->setFixedWidth(in.columns.recentWidth);
        cells->addWidget(recent);
    }
    m_cells->show();
}

void ProjectLedgerRow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), AppColor::panel());
    if (m_inputs.isSelected)
        p.fillRect(rect(), AppColor::selection());
}
