#include "ui/shell/GlobalRightContextView.h"
#include "ui/shell/KeyboardKeeper.h"
#include "ui/controls/PaintedAccessibility.h"

#include "app/shell/GlobalRightContextRailPreference.h"
#include "platform/linux/desktop/ReducedMotion.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppEasing.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace {

class RailDivider : public QWidget {
public:
    explicit RailDivider(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(1 + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(0, 2, width(), 1), AppColor::border());
    }
};

class Card : public QWidget {
public:
    Card(std::optional<qreal> radius, QWidget* parent)
        : QWidget(parent)
        , m_radius(radius)
    {
    }
    void setRadius(std::optional<qreal> radius)
    {
        if (m_radius == radius)
            return;
        m_radius = radius;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_radius)
            return; // unframed: the content fills the area
        QPainter painter(this);
        ShellPainting::fillRounded(painter, rect(), *m_radius, AppColor::workbench());
    }

private:
    std::optional<qreal> m_radius;
};

} // namespace

GlobalRightContextRail::GlobalRightContextRail(
    std::vector<GlobalRightContextItem> items, bool allowsExpansion, bool showsLabelsWhenExpanded, QWidget* parent)
    : QWidget(parent)
    , m_items(std::move(items))
    , m_allowsExpansion(allowsExpansion)
    , m_showsLabels(showsLabelsWhenExpanded)
{
    for (const GlobalRightContextItem& item : m_items)
        m_available.insert(item.source);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x2, AppSpacing::x4, AppSpacing::x2, AppSpacing::x3);
    column->setSpacing(AppSpacing::x2);
    if (m_allowsExpansion) {
        m_collapse = new ShellButton(this);
        connect(m_collapse, &QAbstractButton::clicked, this, [this] { Q_EMIT collapseToggled(!m_collapsed); });
        column->addWidget(m_collapse);
    }
    for (const GlobalRightContextItem& item : m_items) {
        if (item.startsNewGroup) {
            auto* divider = new RailDivider(this);
            m_dividers.push_back(divider);
            column->addWidget(divider, 0, Qt::AlignHCenter);
        }
        auto* button = new ShellButton(item.title, item.iconName, {}, this);
        button->setToolTip(item.title);
        button->setAccessibleName(item.title);
        // One of the drawer's tabs: tools read which one is shown.
        PaintedAccessibility::setExclusiveChoice(button);
        const QString source = item.source;
        connect(button, &QAbstractButton::clicked, this, [this, source] {
            Q_EMIT sourceSelected(source);
            restyle(); // a press on the shown tab leaves it chosen
        });
        m_buttons[item.source] = button;
        column->addWidget(button);
    }
    column->addStretch(1);
    restyle();
}

int GlobalRightContextRail::railWidth() const
{
    return !m_collapsed && m_showsLabels ? expandedWidth : collapsedWidth;
}

void GlobalRightContextRail::setSelectedSource(const QString& source)
{
    m_selected = source;
    restyle();
}

void GlobalRightContextRail::setAvailableSources(const QSet<QString>& sources)
{
    m_available = sources;
    restyle();
}

void GlobalRightContextRail::setCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    restyle();
}

ShellButton* GlobalRightContextRail::sourceButton(const QString& source) const
{
    const auto found = m_buttons.find(source);
    return found == m_buttons.end() ? nullptr : found->second;
}

void GlobalRightContextRail::restyle()
{
    setFixedWidth(railWidth());
    const bool compact = isVisuallyCompact();
    for (const GlobalRightContextItem& item : m_items) {
        ShellButton* button = m_buttons.at(item.source);
        const bool available = m_available.contains(item.source);
        const bool selected = available && m_selected == item.source;
        ShellButton::Look look;
        look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
        look.fill = selected ? AppColor::controlSelected() : QColor();
        look.radius = AppRadius::small;
        look.font = ShellPainting::font(AppUIFontSize::body, QFont::Medium);
        look.iconSize = AppUIFontSize::body;
        look.iconBox = 20;
        look.spacing = AppSpacing::x2;
        look.fixedHeight = 36;
        look.paddingLeft = compact ? 0 : AppSpacing::x2;
        look.paddingRight = compact ? 0 : AppSpacing::x2;
        look.alignment = compact ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
        button->setLook(look);
        button->setText(compact ? QString() : item.title);
        button->setEnabled(available);
        button->setChecked(selected);
    }
    for (QWidget* divider : m_dividers)
        divider->setFixedWidth(compact ? 24 : railWidth() - 2 * AppSpacing::x2);
    if (m_collapse) {
        ShellButton::Look look;
        look.foreground = AppColor::textMuted();
        look.radius = AppRadius::small;
        look.iconSize = AppUIFontSize::micro;
        look.iconBox = 20;
        look.fixedHeight = 32;
        look.paddingLeft = m_collapsed ? 0 : AppSpacing::x2;
        look.paddingRight = m_collapsed ? 0 : AppSpacing::x2;
        look.alignment = m_collapsed ? Qt::AlignCenter : (Qt::AlignRight | Qt::AlignVCenter);
        m_collapse->setLook(look);
        m_collapse->setSymbol(m_collapsed ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right"));
        m_collapse->setToolTip(m_collapsed ? QStringLiteral("展开菜单") : QStringLiteral("收起菜单"));
        m_collapse->setAccessibleName(m_collapsed ? QStringLiteral("展开右侧菜单") : QStringLiteral("收起右侧菜单"));
    }
    // The rail paints only its ground: a new width repaints it, and each button and divider
    // repaints itself when its look changes.
}

void GlobalRightContextRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
}

GlobalRightContextView::GlobalRightContextView(Options options, PreferenceStore* defaults, QWidget* parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_defaults(defaults)
{
    KeyboardKeeper::markPanel(this);
    if (m_options.initiallyCollapsed)
        m_collapsed = *m_options.initiallyCollapsed;
    else if (!m_options.allowsExpansion)
        m_collapsed = true;
    else
        m_collapsed = m_defaults ? GlobalRightContextRailPreference::initialCollapsed(*m_defaults) : false;

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_column = new QWidget(this);
    m_columnLayout = new QVBoxLayout(m_column);
    m_columnLayout->setContentsMargins(0, 0, 0, 0);
    m_columnLayout->setSpacing(0);

    m_titleRow = new QWidget(m_column);
    m_titleRow->setFixedHeight(72);
    auto* titleLayout = new QHBoxLayout(m_titleRow);
    titleLayout->setContentsMargins(AppSpacing::x6, 0, AppSpacing::x6, 0);
    m_titleLabel = new QLabel(m_titleRow);
    m_titleLabel->setTextFormat(Qt::PlainText);
    m_titleLabel->setFont(ShellPainting::font(AppUIFontSize::title, QFont::DemiBold));
    QPalette tp = m_titleLabel->palette();
    tp.setColor(QPalette::WindowText, AppColor::textPrimary());
    m_titleLabel->setPalette(tp);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch(1);
    m_columnLayout->addWidget(m_titleRow);

    m_surface = new QVBoxLayout;
    m_card = new Card(std::nullopt, m_column);
    m_cardLayout = new QVBoxLayout(m_card);
    m_cardLayout->setContentsMargins(0, 0, 0, 0);
    m_surface->addWidget(m_card, 1);
    m_columnLayout->addLayout(m_surface, 1);
    setContentContainerRadius(m_options.contentContainerRadius);
    row->addWidget(m_column, 1);

    m_rail = new GlobalRightContextRail(m_options.items, m_options.allowsExpansion, m_options.showsLabelsWhenExpanded, this);
    if (m_options.availableSources)
        m_rail->setAvailableSources(*m_options.availableSources);
    row->addWidget(m_rail);
    connect(m_rail, &GlobalRightContextRail::sourceSelected, this, &GlobalRightContextView::sourceSelected);
    connect(m_rail, &GlobalRightContextRail::collapseToggled, this, &GlobalRightContextView::applyCollapse);
    setTitle(m_options.title);
    m_rail->setCollapsed(m_collapsed);
    applyWidth();
}

void GlobalRightContextView::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    if (m_content) {
        m_cardLayout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (m_content) {
        m_content->setParent(m_card);
        m_cardLayout->addWidget(m_content, 1);
        m_content->show();
    }
}

void GlobalRightContextView::setSelectedSource(const QString& source)
{
    m_rail->setSelectedSource(source);
}

void GlobalRightContextView::setTitle(const std::optional<QString>& title)
{
    m_options.title = title;
    m_titleRow->setVisible(title.has_value());
    m_titleLabel->setText(title.value_or(QString()));
}

void GlobalRightContextView::setContentContainerRadius(std::optional<qreal> radius)
{
    // Its own ground follows whether the content sits in a card; the card repaints itself.
    const bool groundChanged = m_options.contentContainerRadius.has_value() != radius.has_value();
    m_options.contentContainerRadius = radius;
    if (radius)
        m_surface->setContentsMargins(AppSpacing::x3, 0, AppSpacing::x3, AppSpacing::x3);
    else
        m_surface->setContentsMargins(0, 0, 0, 0);
    static_cast<Card*>(m_card)->setRadius(radius);
    if (groundChanged)
        update();
}

void GlobalRightContextView::setAvailableSources(const std::optional<QSet<QString>>& sources)
{
    QSet<QString> all;
    for (const GlobalRightContextItem& item : m_options.items)
        all.insert(item.source);
    m_rail->setAvailableSources(sources.value_or(all));
}

int GlobalRightContextView::totalWidth() const
{
    const int extra = !m_collapsed && m_options.showsLabelsWhenExpanded
        ? GlobalRightContextRail::expandedWidth - GlobalRightContextRail::collapsedWidth
        : 0;
    return std::max(GlobalRightContextRail::collapsedWidth, m_options.width + extra);
}

void GlobalRightContextView::applyWidth()
{
    setFixedWidth(totalWidth());
    m_column->setVisible(totalWidth() > m_rail->railWidth());
}

void GlobalRightContextView::applyCollapse(bool collapsed)
{
    const int fromView = width();
    const int fromRail = m_rail->width();
    m_collapsed = collapsed;
    if (m_options.persistsCollapsePreference && m_defaults)
        GlobalRightContextRailPreference::recordManualChoice(*m_defaults, collapsed);
    m_rail->setCollapsed(collapsed);
    glideWidths(fromView, fromRail);
    Q_EMIT collapseStateChanged(collapsed);
}

void GlobalRightContextView::glideWidths(int fromView, int fromRail)
{
    if (m_widthGlide)
        m_widthGlide->stop(); // deletes itself
    const int toView = totalWidth();
    const int toRail = m_rail->railWidth();
    if (!isVisible() || ReducedMotion::isReduced() || (fromView == toView && fromRail == toRail)) {
        applyWidth();
        return;
    }
    // The rail and the whole view widen or narrow together; the column shows while it has room.
    m_column->setVisible(std::max(fromView, toView) > std::min(fromRail, toRail));
    auto* glide = new QVariantAnimation(this);
    glide->setStartValue(0.0);
    glide->setEndValue(1.0);
    glide->setDuration(160);
    glide->setEasingCurve(AppEasing::easeOut());
    connect(glide, &QVariantAnimation::valueChanged, this, [this, fromView, toView, fromRail, toRail](const QVariant& v) {
        const qreal t = v.toReal();
        setFixedWidth(qRound(fromView + (toView - fromView) * t));
        m_rail->setFixedWidth(qRound(fromRail + (toRail - fromRail) * t));
    });
    connect(glide, &QVariantAnimation::finished, this, [this] {
        m_rail->setFixedWidth(m_rail->railWidth());
        applyWidth();
    });
    m_widthGlide = glide;
    setFixedWidth(fromView);
    m_rail->setFixedWidth(fromRail);
    glide->start(QAbstractAnimation::DeleteWhenStopped);
}

void GlobalRightContextView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_defaults)
        GlobalRightContextRailPreference::registerLaunch(*m_defaults, GlobalRightContextRailPreference::currentProcessID());
}

void GlobalRightContextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_options.contentContainerRadius ? AppColor::canvas() : AppColor::workbench());
}
