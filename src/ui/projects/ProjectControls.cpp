#include "ui/projects/ProjectControls.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/ArrowPopup.h"
#include "ui/controls/FocusRing.h"

#include "ui/inspector/InspectorWidgets.h"

#include "app/projects/ProjectsStore.h"
#include "core/ProjectColorAllocation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/projects/ProjectCatalogPresentation.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString tokenName(ThemeColorToken token) { return Json::enumName(token); }

// The popover below `anchor` on the raised surface, its arrow on the anchor's bottom edge.
QWidget* openPopup(QWidget* anchor, QWidget* content, int inset, QWidget* chosen)
{
    auto* popup = new ArrowPopup(anchor, content, inset, AppColor::raisedSurface());
    popup->setObjectName(QStringLiteral("projectPopup"));
    popup->open(0, chosen);
    return popup;
}

class SwatchButton : public QAbstractButton {
public:
    SwatchButton(ThemeColorToken token, int height, QWidget* parent)
        : QAbstractButton(parent)
        , m_token(token)
    {
        setFixedSize(30, height);
        setAccessibleName(QStringLiteral("选择代表色"));
        setAccessibleDescription(tokenName(token));
    }
    void setRinged(bool ringed)
    {
        m_ringed = ringed;
        update();
    }
    ThemeColorToken token() const { return m_token; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF swatch(4, (height() - 22) / 2.0, 22, 22);
        QPainterPath path;
        path.addRoundedRect(swatch, 4, 4);
        p.fillPath(path, AppColor::projectColor(m_token));
        if (m_ringed) {
            p.setPen(QPen(AppColor::textPrimary(), 2));
            p.drawRoundedRect(swatch.adjusted(-3, -3, 3, 3), 4, 4);
        }
        // The keyboard's ring lies over the chosen swatch's ring: it says where the keys act.
        FocusRing::paint(p, this, swatch, 4);
    }

private:
    ThemeColorToken m_token;
    bool m_ringed = false;
};

} // namespace

// --- colour ---

ProjectSwatchGrid::ProjectSwatchGrid(
    ThemeColorToken selection, const QString& help, QWidget* parent, bool bareSwatches)
    : QWidget(parent)
    , m_selection(selection)
{
    // A bare swatch's button is 28 high, room for its ring; the rows still stand 8 apart.
    const int cellHeight = bareSwatches ? 28 : 30;
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(AppSpacing::x2);
    grid->setVerticalSpacing(bareSwatches ? AppSpacing::x2 - 6 : AppSpacing::x2);
    int index = 0;
    for (ThemeColorToken token : ProjectColorAllocation::palette) {
        auto* button = new SwatchButton(token, cellHeight, this);
        button->setToolTip(help);
        connect(button, &QAbstractButton::clicked, this, [this, token] { Q_EMIT picked(token); });
        grid->addWidget(button, index / 4, index % 4);
        m_buttons.push_back(button);
        ++index;
    }
    setSelection(selection);
}

void ProjectSwatchGrid::setSelection(ThemeColorToken token)
{
    m_selection = token;
    for (QAbstractButton* b : m_buttons) {
        auto* swatch = static_cast<SwatchButton*>(b);
        swatch->setRinged(swatch->token() == token);
    }
}

QAbstractButton* ProjectSwatchGrid::button(ThemeColorToken token) const
{
    for (QAbstractButton* b : m_buttons) {
        if (static_cast<SwatchButton*>(b)->token() == token)
            return b;
    }
    return nullptr;
}

ProjectColorSelect::ProjectColorSelect(const QString& projectName, ThemeColorToken selection, QWidget* parent)
    : QAbstractButton(parent)
    , m_selection(selection)
{
    setFixedSize(28, 28);
    setToolTip(QStringLiteral("更改 Project 代表色"));
    setObjectName(QStringLiteral("project-color-select"));
    setSelection(projectName, selection);
    connect(this, &QAbstractButton::clicked, this, &ProjectColorSelect::togglePopup);
}

void ProjectColorSelect::setSelection(const QString& projectName, ThemeColorToken selection)
{
    m_projectName = projectName;
    m_selection = selection;
    setAccessibleName(projectName + QStringLiteral("代表色"));
    setAccessibleDescription(tokenName(selection));
    update();
}

void ProjectColorSelect::togglePopup()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto* grid = new ProjectSwatchGrid(m_selection, QString());
    grid->setAccessibleName(QStringLiteral("选择代表色"));
    connect(grid, &ProjectSwatchGrid::picked, this, &ProjectColorSelect::choose);
    m_popup = openPopup(this, grid, AppSpacing::x3, grid->button(m_selection));
}

void ProjectColorSelect::choose(ThemeColorToken token)
{
    // The host hears the choice while the palette is still open, then it closes.
    const QPointer<ProjectColorSelect> self(this);
    if (token != m_selection)
        Q_EMIT colorSelected(token);
    if (self && m_popup)
        m_popup->close();
}

void ProjectColorSelect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch((width() - 13) / 2.0, (height() - 13) / 2.0, 13, 13);
    QColor ring = AppColor::textPrimary();
    ring.setAlphaF(0.35);
    DrawerPainting::roundedRect(p, swatch, 3, AppColor::projectColor(m_selection), ring);
    FocusRing::paint(p, this, QRectF(rect()), AppRadius::small);
}

// --- status ---

QColor ProjectWidgets::statusColor(ProjectLifecycleStatus status)
{
    return status == ProjectLifecycleStatus::ongoing ? AppColor::projectGreen() : AppColor::textFaint();
}

ProjectStatusSelect::ProjectStatusSelect(
    ProjectsStore& store, const ProjectCatalogRecord& project, QWidget* parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_project(project)
{
    setFixedSize(110, 30);
    setToolTip(QStringLiteral("更改 Project 状态"));
    setObjectName(QStringLiteral("project-status-") + project.id.toString(QUuid::WithoutBraces).toUpper());
    setAccessibleName(project.name + QStringLiteral("状态"));
    setAccessibleDescription(ProjectCatalogPresentation::statusName(project.status));
    KeyboardKeeper::markItemPart(this, project.id.toString(), QStringLiteral("status"), KeyboardKeeper::Part::keeps);
    connect(this, &QAbstractButton::clicked, this, &ProjectStatusSelect::togglePopup);
}

void ProjectStatusSelect::setProject(const ProjectCatalogRecord& project)
{
    if (project == m_project)
        return;
    const bool statusChanged = project.status != m_project.status;
    m_project = project;
    setAccessibleName(project.name + QStringLiteral("状态"));
    setAccessibleDescription(ProjectCatalogPresentation::statusName(project.status));
    if (statusChanged && m_popup)
        m_popup->close();
    update();
}

void ProjectStatusSelect::togglePopup()
{
    if (m_popup) {
        m_popup->close();
        return;
    }
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x1);
    QWidget* chosen = nullptr;
    for (ProjectLifecycleStatus status : { ProjectLifecycleStatus::ongoing, ProjectLifecycleStatus::ended }) {
        const bool current = status == m_project.status;
        class Entry : public QAbstractButton {
        public:
            Entry(ProjectLifecycleStatus s, bool current, QWidget* parent)
                : QAbstractButton(parent)
                , m_status(s)
                , m_current(current)
            {
                setFixedSize(148, 32);
                setObjectName(QStringLiteral("project-status-entry-") + Json::enumName(s));
                setAccessibleName(ProjectCatalogPresentation::statusName(s));
            }

        protected:
            void paintEvent(QPaintEvent*) override
            {
                QPainter p(this);
                p.setRenderHint(QPainter::Antialiasing);
                if (m_current)
                    DrawerPainting::roundedRect(p, rect(), AppRadius::small, AppColor::controlSelected());
                p.setPen(Qt::NoPen);
                p.setBrush(ProjectWidgets::statusColor(m_status));
                p.drawEllipse(QRectF(AppSpacing::x3, (height() - 7) / 2.0, 7, 7));
                p.setPen(AppColor::textSecondary());
                p.setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
                // The name stops the row's 8 on both sides of the flexible space before the checkmark.
                const int nameLeft = AppSpacing::x3 + 7 + AppSpacing::x2;
                const int nameRight = width() - AppSpacing::x3 - 10 - 2 * AppSpacing::x2;
                p.drawText(QRect(nameLeft, 0, nameRight - nameLeft, height()),
                    Qt::AlignVCenter | Qt::AlignLeft, ProjectCatalogPresentation::statusName(m_status));
                if (m_current)
                    p.drawPixmap(width() - AppSpacing::x3 - 10, (height() - 10) / 2,
                        AppIcons::symbol(
                            QStringLiteral("checkmark"), AppColor::textSecondary(), 10, devicePixelRatioF()));
                FocusRing::paint(p, this, QRectF(rect()), AppRadius::small);
            }

        private:
            ProjectLifecycleStatus m_status;
            bool m_current;
        };
        auto* button = new Entry(status, current, box);
        connect(button, &QAbstractButton::clicked, this, [this, status] { choose(status); });
        column->addWidget(button);
        if (current)
            chosen = button;
    }
    m_popup = openPopup(this, box, AppSpacing::x2, chosen);
    connect(m_popup, &QObject::destroyed, this, [this] { update(); });
    update();
}

void ProjectStatusSelect::choose(ProjectLifecycleStatus status)
{
    const QPointer<ProjectStatusSelect> self(this);
    bool accepted = false;
    if (status != m_project.status)
        accepted = m_store.setProjectStatus(m_project.id, status);
    if (!self)
        return;
    if (accepted)
        Q_EMIT statusChanged(status);
    if (self && m_popup)
        m_popup->close();
}

void ProjectStatusSelect::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void ProjectStatusSelect::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void ProjectStatusSelect::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool open = !m_popup.isNull();
    DrawerPainting::roundedRect(p, rect(), AppRadius::small,
        (m_hovered || open) ? AppColor::controlPressed() : AppColor::controlSelected(),
        open ? AppColor::controlFocus() : AppColor::controlBorder());
    p.setPen(Qt::NoPen);
    p.setBrush(ProjectWidgets::statusColor(m_project.status));
    p.drawEllipse(QRectF(AppSpacing::x2, (height() - 7) / 2.0, 7, 7));
    p.setPen(AppColor::textSecondary());
    p.setFont(DrawerPainting::font(AppUIFontSize::meta, QFont::Medium));
    // The name stops 8 + 4 + 8 before the chevron: the row's spacing around a space of at least 4.
    const int nameLeft = AppSpacing::x2 + 7 + AppSpacing::x2;
    const int nameRight = width() - AppSpacing::x2 - 9 - (AppSpacing::x2 + AppSpacing::x1 + AppSpacing::x2);
    p.drawText(QRect(nameLeft, 0, nameRight - nameLeft, height()), Qt::AlignVCenter | Qt::AlignLeft,
        ProjectCatalogPresentation::statusName(m_project.status));
    QPixmap chevron
        = AppIcons::symbol(QStringLiteral("chevron.down"), AppColor::textFaint(), 9, devicePixelRatioF());
    if (open)
        chevron = chevron.transformed(QTransform().rotate(180));
    p.drawPixmap(width() - AppSpacing::x2 - 9, (height() - 9) / 2, chevron);
    FocusRing::paint(p, this, QRectF(rect()), AppRadius::small);
}

// --- history chart ---

double ProjectHistoryChart::barWidth(
    double duration, const std::vector<ProjectWeekActual>& actuals, double areaWidth)
{
    if (!std::isfinite(duration) || duration <= 0)
        return 0;
    double longest = 0;
    for (const auto& week : actuals) {
        if (std::isfinite(week.duration))
            longest = std::max(longest, week.duration);
    }
    const double divisor = longest > 1 ? longest : 1;
    return std::max(2.0, areaWidth * duration / divisor);
}

namespace {

class HistoryBar : public QWidget {
public:
    HistoryBar(
        double duration, std::vector<ProjectWeekActual> actuals, ThemeColorToken color, QWidget* parent)
        : QWidget(parent)
        , m_duration(duration)
        , m_actuals(std::move(actuals))
        , m_color(color)
    {
        setFixedHeight(8);
        setMinimumWidth(40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double w = ProjectHistoryChart::barWidth(m_duration, m_actuals, width());
        if (w <= 0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, w, height()), 2, 2);
        p.fillPath(path, AppColor::projectColor(m_color));
    }

private:
    double m_duration;
    std::vector<ProjectWeekActual> m_actuals;
    ThemeColorToken m_color;
};

} // namespace

ProjectHistoryChart::ProjectHistoryChart(
    std::vector<ProjectWeekActual> actuals, ThemeColorToken color, const Calendar& calendar, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppSpacing::x2);
    for (std::size_t i = 0; i < actuals.size(); ++i) {
        const auto& week = actuals[i];
        auto* row = new QWidget(this);
        row->setMinimumHeight(20);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(AppSpacing::x2);
        const QString label = ProjectCatalogPresentation::weekLabel(week.weekStart, calendar);
        QLabel* weekLabel
            = DrawerPainting::label(label, AppUIFontSize::micro, QFont::Normal, AppColor::textMuted(), row);
        weekLabel->setFixedWidth(142);
        line->addWidget(weekLabel);
        const bool current = i + 1 == actuals.size();
        QLabel* tag = DrawerPainting::label(current ? QStringLiteral("本周") : QString(),
            AppUIFontSize::micro, QFont::Normal, AppColor::textSecondary(), row);
        tag->setFixedWidth(28);
        tag->setAlignment(Qt::AlignCenter);
        line->addWidget(tag);
        line->addWidget(new HistoryBar(week.duration, actuals, color, row), 1);
        const QString total = ProjectCatalogPresentation::durationText(week.duration);
        QLabel* totalLabel = DrawerPainting::label(
            total, AppUIFontSize::micro, QFont::Normal, AppColor::textSecondary(), row);
        totalLabel->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Normal, true));
        totalLabel->setFixedWidth(80);
        totalLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(totalLabel);
        row->setAccessibleName(label + (current ? QStringLiteral(" 本周 ") : QStringLiteral(" ")) + total);
        column->addWidget(row);
    }
}

// --- block row ---

double ProjectActualBlockRow::countedSeconds(const ProjectRecentTimeBlock& block)
{
    const double length = std::max<double>(0, block.startAt.msecsTo(block.endAt) / 1000.0);
    const double share = std::isfinite(block.allocationFraction) ? block.allocationFraction : 0;
    return length * share;
}

ProjectActualBlockRow::ProjectActualBlockRow(
    const ProjectRecentTimeBlock& block, ThemeColorToken color, const Calendar& calendar, QWidget* parent)
    : QWidget(parent)
{
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
    line->setSpacing(AppSpacing::x3);
    class ColourBar : public QWidget {
    public:
        ColourBar(QColor colour, QWidget* parent)
            : QWidget(parent)
            , m_colour(colour)
        {
            setFixedSize(3, 38);
        }

    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 2, 2);
            p.fillPath(path, m_colour);
        }

    private:
        QColor m_colour;
    };
    line->addWidget(new ColourBar(AppColor::projectColor(color), this));
    auto* text = new QVBoxLayout;
    text->setSpacing(AppSpacing::x1);
    // Two lines at most, the second cut with an ellipsis.
    text->addWidget(new ClampedTextLabel(block.title, DrawerPainting::font(AppUIFontSize::caption, QFont::Medium),
        AppColor::textSecondary(), 2, ClampedTextLabel::Elide::end, 0, this));
    auto* detail = new QHBoxLayout;
    detail->setSpacing(AppSpacing::x2);
    detail->addWidget(DrawerPainting::label(ProjectCatalogPresentation::timeRangeText(block, calendar),
        AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), this));
    if (const auto share = ProjectCatalogPresentation::allocationText(block.allocationFraction))
        detail->addWidget(
            DrawerPainting::label(*share, AppUIFontSize::micro, QFont::Normal, AppColor::textFaint(), this));
    detail->addStretch(1);
    text->addLayout(detail);
    line->addLayout(text, 1);
    // The column as one, centred beside the taller colour bar.
    line->setAlignment(text, Qt::AlignVCenter);
    // The row's spacing on both sides of a space of at least x2 (a spacer takes none of its own).
    line->addSpacing(AppSpacing::x2 + AppSpacing::x3);
    const QString counted = ProjectCatalogPresentation::durationText(countedSeconds(block));
    QLabel* countedLabel
        = DrawerPainting::label(counted, AppUIFontSize::micro, QFont::Medium, AppColor::textMuted(), this);
    countedLabel->setFont(DrawerPainting::font(AppUIFontSize::micro, QFont::Medium, true));
    line->addWidget(countedLabel);
    setAccessibleName(block.title);
    setAccessibleDescription(
        ProjectCatalogPresentation::timeRangeText(block, calendar) + QStringLiteral("，") + counted);
}

void ProjectActualBlockRow::paintEvent(QPaintEvent*)
{
    // The row's rule lies over its bottom edge, inside the row's own height.
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), AppColor::borderSoft());
}
