#include "ui/direction/DirectionView.h"

#include "app/projects/ProjectsStore.h"
#include "app/today/ProjectColorPresentation.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/style/AppEasing.h"
#include "ui/controls/EdgeLine.h"
#include "ui/direction/DirectionControls.h"
#include "ui/direction/DirectionEditDrawer.h"
#include "ui/direction/DirectionSheets.h"
#include "ui/direction/DirectionSurfacePresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>

DirectionView::DirectionView(ProjectsStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("direction-view"));
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* left = new QWidget(this);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    auto* header = new EdgeLine(false, AppColor::border(), left);
    header->setFixedHeight(104);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(28, 0, 28, 0);
    headerRow->setSpacing(16);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(7);
    titles->addStretch(1);
    titles->addWidget(DrawerPainting::label(QStringLiteral("方向"), 22, QFont::DemiBold, AppColor::textPrimary(), header));
    titles->addWidget(DrawerPainting::label(
        QStringLiteral("我希望时间流向哪里"), AppUIFontSize::body, QFont::Normal, AppColor::textMuted(), header));
    titles->addStretch(1);
    headerRow->addLayout(titles);
    // The row's 16 on both sides of a gap of at least 16 (a spacer takes none of its own).
    headerRow->addSpacing(16 + 16);
    headerRow->addStretch(1);
    ShellButton::Look addLook = ShellButton::plainLook(AppColor::textPrimary(), QFont(), AppColor::raisedSurface());
    addLook.border = AppColor::border();
    addLook.radius = 7;
    addLook.iconSize = 16;
    addLook.paddingLeft = addLook.paddingRight = 11;
    addLook.fixedHeight = 38;
    m_add = new ShellButton(QString(), QStringLiteral("plus"), addLook, header);
    m_add->setObjectName(QStringLiteral("direction-add"));
    m_add->setFixedSize(38, 38);
    m_add->setToolTip(QStringLiteral("新建方向"));
    m_add->setAccessibleName(QStringLiteral("新建方向"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { showNewDirection(); });
    headerRow->addWidget(m_add);
    leftColumn->addWidget(header);

    QScrollArea* scroll = DrawerPainting::scrollArea(left, true);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch(1);
    DrawerPainting::setScrollContent(scroll, m_list);
    leftColumn->addWidget(scroll, 1);
    page->addWidget(left, 1);

    m_drawerSlot = new QWidget(this);
    m_drawerSlot->setFixedWidth(0);
    auto* slot = new QHBoxLayout(m_drawerSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    m_drawer = new DirectionEditDrawer(
        m_store, [this] { closeDrawer(); }, [this] { showLabelManager(); }, m_drawerSlot);
    slot->addWidget(m_drawer, 0, Qt::AlignRight);
    page->addWidget(m_drawerSlot);
    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(180);
    m_slide->setEasingCurve(AppEasing::easeOut());
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_drawerSlot->setFixedWidth(static_cast<int>(std::round(DirectionEditDrawer::drawerWidth * t)));
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_drawer->graphicsEffect()))
            fade->setOpacity(t);
    });
    // At rest the drawer paints directly: the fade is there only while it slides.
    connect(m_slide, &QVariantAnimation::finished, this, [this] { m_drawer->setGraphicsEffect(nullptr); });

    connect(&m_store, &ProjectsStore::directionChanged, this, &DirectionView::refresh);
    refresh();
}

std::optional<Direction> DirectionView::drawerDirection() const
{
    if (!m_drawerDirectionId)
        return std::nullopt;
    for (const Direction& d : m_store.direction().directions) {
        if (d.id == *m_drawerDirectionId)
            return d;
    }
    return std::nullopt;
}

void DirectionView::openDirection(const QUuid& directionID)
{
    m_store.selectDirection(directionID);
    m_drawerDirectionId = directionID;
    refresh();
}

void DirectionView::closeDrawer()
{
    m_drawerDirectionId.reset();
    refresh();
}

NewDirectionSheet* DirectionView::newDirectionSheet() const { return qobject_cast<NewDirectionSheet*>(m_newSheet); }
LabelManagerSheet* DirectionView::labelManagerSheet() const { return qobject_cast<LabelManagerSheet*>(m_labelSheet); }

NewDirectionSheet* DirectionView::showNewDirection()
{
    if (auto* open = newDirectionSheet())
        return open;
    const QPointer<DirectionView> self(this);
    auto* sheet = NewDirectionSheet::present(m_store, this, [self](const QUuid& id) {
        if (self)
            self->openDirection(id);
    });
    m_newSheet = sheet;
    connect(sheet, &QObject::destroyed, this, [this] { m_newSheet = nullptr; });
    return sheet;
}

LabelManagerSheet* DirectionView::showLabelManager()
{
    if (auto* open = labelManagerSheet())
        return open;
    auto* sheet = LabelManagerSheet::present(m_store, this);
    m_labelSheet = sheet;
    connect(sheet, &QObject::destroyed, this, [this] { m_labelSheet = nullptr; });
    return sheet;
}

bool DirectionView::isDrawerShown() const { return m_drawerShown; }

void DirectionView::setDrawerShown(bool shown)
{
    if (shown == m_drawerShown)
        return;
    m_drawerShown = shown;
    m_slide->stop();
    const double from = m_drawerSlot->width() / double(DirectionEditDrawer::drawerWidth);
    const double to = shown ? 1.0 : 0.0;
    if (ReducedMotion::isReduced() || !isVisible()) {
        m_drawerSlot->setFixedWidth(shown ? DirectionEditDrawer::drawerWidth : 0);
        m_drawer->setGraphicsEffect(nullptr);
        return;
    }
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(m_drawer->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(m_drawer);
        m_drawer->setGraphicsEffect(fade);
    }
    fade->setOpacity(from);
    m_slide->setStartValue(from);
    m_slide->setEndValue(to);
    m_slide->start();
}

void DirectionView::refresh()
{
    const DirectionViewState& state = m_store.direction();
    const auto visible = DirectionSurfacePresentation::visibleDirections(state.directions);
    const auto resolved = ProjectColorPresentation::resolvedTokens(state.directions);
    while (m_rows.size() > visible.size()) {
        delete m_rows.back();
        m_rows.pop_back();
    }
    while (m_rows.size() < visible.size()) {
        auto* row = new DirectionQuietRow(m_list);
        connect(row, &QAbstractButton::clicked, this, [this, row] { openDirection(row->direction().id); });
        m_listLayout->insertWidget(static_cast<int>(m_rows.size()), row);
        m_rows.push_back(row);
    }
    for (size_t i = 0; i < visible.size(); ++i) {
        const Direction& d = visible[i];
        m_rows[i]->setContent(d, ProjectColorPresentation::token(std::optional<Direction>(d), resolved),
            m_drawerDirectionId == d.id);
    }
    const auto open = drawerDirection();
    if (open)
        m_drawer->setDirection(*open);
    setDrawerShown(open.has_value());
}

void DirectionView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
}
