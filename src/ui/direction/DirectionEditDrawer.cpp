#include "ui/direction/DirectionEditDrawer.h"
#include "ui/controls/PopupAnchor.h"

#include "app/projects/ProjectsStore.h"
#include "ui/controls/AppSwitch.h"
#include "ui/controls/EdgeLine.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/direction/DirectionControls.h"
#include "ui/direction/DirectionSurfacePresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/icons/AppIcons.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppUIFontSize.h"

#include <QEvent>
#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* fieldTitle(const QString& text, QWidget* parent)
{
    return DrawerPainting::label(text, AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), parent);
}

// A section: 24 wide and 18 high insets, 8 between its items, a soft line along its bottom edge.
QWidget* section(QWidget* parent, QVBoxLayout*& content)
{
    auto* frame = new EdgeLine(false, AppColor::borderSoft(), parent);
    content = new QVBoxLayout(frame);
    content->setContentsMargins(24, 18, 24, 18);
    content->setSpacing(8);
    return frame;
}

// A row 56 high with 24 insets, its content centred in the whole 56 and the line drawn over one edge.
QWidget* bar(QWidget* parent, bool lineAtTop, QHBoxLayout*& row)
{
    auto* frame = new QWidget(parent);
    frame->setFixedHeight(56);
    row = new QHBoxLayout(frame);
    row->setContentsMargins(24, 0, 24, 0);
    new OverlaidLine(frame, AppColor::border(), lineAtTop ? Qt::TopEdge : Qt::BottomEdge);
    return frame;
}

ShellButton::Look unitLook()
{
    ShellButton::Look look;
    look.font = DrawerPainting::font(AppUIFontSize::body, QFont::Medium);
    look.foreground = AppColor::textSecondary();
    look.fill = AppColor::controlTrack();
    // A menu picker: no look under the pointer, only its press.
    look.fillHover = look.fill;
    look.fillPressed = AppColor::controlPressed();
    look.border = AppColor::border();
    look.radius = 5;
    look.fixedHeight = 38;
    look.iconSize = 9;
    look.iconAfterText = true;
    look.paddingLeft = look.paddingRight = 10;
    return look;
}

} // namespace

DirectionEditDrawer::DirectionEditDrawer(
    ProjectsStore& store, std::function<void()> close, std::function<void()> manageLabels, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_closeAction(std::move(close))
    , m_manageLabels(std::move(manageLabels))
{
    setObjectName(QStringLiteral("direction-drawer"));
    setFixedWidth(drawerWidth);
    auto* column = new QVBoxLayout(this);
    // The leading line lies over the drawer's edge; the content keeps its own insets.
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QHBoxLayout* headerRow = nullptr;
    column->addWidget(bar(this, false, headerRow));
    headerRow->addWidget(DrawerPainting::label(
        QStringLiteral("编辑方向"), 18, QFont::DemiBold, AppColor::textPrimary(), this));
    headerRow->addStretch(1);
    m_close = DirectionStyles::closeButton(this, 14, 30);
    m_close->setObjectName(QStringLiteral("direction-drawer-close"));
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_closeAction(); });
    headerRow->addWidget(m_close);

    QScrollArea* scroll = DrawerPainting::scrollArea(this, true);
    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(0);

    QVBoxLayout* nameBox = nullptr;
    bodyColumn->addWidget(section(body, nameBox));
    nameBox->addWidget(fieldTitle(QStringLiteral("名称"), body));
    m_name = DirectionStyles::textField(QStringLiteral("方向名称"), false, body);
    m_name->setObjectName(QStringLiteral("direction-name"));
    m_name->installEventFilter(this);
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_store.renameDirection(m_direction.id, text);
    });
    nameBox->addWidget(m_name);

    QVBoxLayout* expectationBox = nullptr;
    bodyColumn->addWidget(section(body, expectationBox));
    auto* titleRow = new QHBoxLayout;
    m_expectationTitle = fieldTitle({}, body);
    titleRow->addWidget(m_expectationTitle);
    titleRow->addStretch(1);
    m_switch = new AppSwitch(QString(), AppControlSize::small, body);
    m_switch->setObjectName(QStringLiteral("direction-expectation-switch"));
    m_switch->setAccessibleName(QStringLiteral("时间预期"));
    connect(m_switch, &AppSwitch::toggled, this, [this](bool on) {
        m_store.setDirectionExpectationEnabled(m_direction.id, on);
        // The switch shows what the store holds.
        const QSignalBlocker block(m_switch);
        m_switch->setOn(m_direction.expectation.has_value());
    });
    titleRow->addWidget(m_switch);
    expectationBox->addLayout(titleRow);

    m_detail = new QWidget(body);
    auto* detail = new QVBoxLayout(m_detail);
    detail->setContentsMargins(0, 14, 0, 0);
    detail->setSpacing(12);
    detail->addWidget(fieldTitle(QStringLiteral("频率"), m_detail));
    // Painted, not a style-sheet border: that can only lie inside the edge.
    auto* segments = new OutlinedBox(5, AppColor::controlTrack(), AppColor::border(), m_detail);
    segments->setObjectName(QStringLiteral("direction-period"));
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(2, 2, 2, 2);
    segmentRow->setSpacing(2);
    const auto periodButton = [&](ExpectationPeriod period) {
        auto* b = new ShellButton(DirectionSurfacePresentation::periodText(period), QString(),
            DirectionStyles::inlineSegment(false), segments);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &QAbstractButton::clicked, this, [this, period] {
            if (const auto& e = m_direction.expectation)
                m_store.updateDirectionExpectation(m_direction.id, period, e->value, e->unit);
        });
        segmentRow->addWidget(b, 1);
        return b;
    };
    m_daily = periodButton(ExpectationPeriod::daily);
    m_weekly = periodButton(ExpectationPeriod::weekly);
    detail->addWidget(segments);
    detail->addWidget(fieldTitle(QStringLiteral("时长"), m_detail));
    auto* durationRow = new QHBoxLayout;
    durationRow->setSpacing(8);
    m_value = DirectionStyles::textField(QStringLiteral("0"), true, m_detail);
    m_value->setObjectName(QStringLiteral("direction-value"));
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (const auto& e = m_direction.expectation) {
            m_store.updateDirectionExpectation(
                m_direction.id, e->period, DirectionSurfacePresentation::expectationValue(text), e->unit);
        }
    });
    durationRow->addWidget(m_value, 1);
    m_unit = new ShellButton(QStringLiteral("h"), QStringLiteral("chevron.down"), unitLook(), m_detail);
    m_unit->setObjectName(QStringLiteral("direction-unit"));
    m_unit->setFixedWidth(64);
    m_unit->setAccessibleName(QStringLiteral("单位"));
    connect(m_unit, &QAbstractButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setStyleSheet(QStringLiteral(
            "QMenu { background: %1; border: 1px solid %2; border-radius: 6px; padding: 4px; color: %3; }"
            "QMenu::item { padding: 6px 24px 6px 12px; border-radius: 4px; }"
            "QMenu::item:selected { background: %4; }")
                                .arg(AppColor::raisedSurface().name(), AppColor::controlBorder().name(),
                                    AppColor::textSecondary().name(), AppColor::controlSelected().name()));
        // The chosen unit carries our checkmark beside its title, as the program's other menus do,
        // not the style's own check indicator.
        const QIcon checkmark = AppIcons::symbolIcon(QStringLiteral("checkmark"), AppColor::textSecondary(), 13);
        QAction* chosen = nullptr;
        for (ExpectationUnit unit : { ExpectationUnit::hour, ExpectationUnit::minute }) {
            const bool isChosen = m_direction.expectation && m_direction.expectation->unit == unit;
            QAction* action = isChosen ? menu->addAction(checkmark, DirectionSurfacePresentation::unitText(unit))
                                       : menu->addAction(DirectionSurfacePresentation::unitText(unit));
            if (isChosen)
                chosen = action;
            connect(action, &QAction::triggered, this, [this, unit] { chooseUnit(unit); });
        }
        PopupAnchor::closingPressStaysOff(menu, m_unit);
        PopupAnchor::startOnChosenEntry(menu, chosen);
        menu->popup(m_unit->mapToGlobal(QPoint(0, m_unit->height() + 2)));
    });
    durationRow->addWidget(m_unit);
    detail->addLayout(durationRow);
    expectationBox->addWidget(m_detail);

    QVBoxLayout* labelsBox = nullptr;
    bodyColumn->addWidget(section(body, labelsBox));
    labelsBox->addWidget(fieldTitle(QStringLiteral("相关 Label"), body));
    m_noLabels = DrawerPainting::label(QStringLiteral("暂无 Label"), AppUIFontSize::body, QFont::Normal,
        AppColor::textFaint(), body);
    m_noLabels->setContentsMargins(0, 12, 0, 0);
    labelsBox->addWidget(m_noLabels);
    m_labelGrid = new QWidget(body);
    m_labelLayout = new QGridLayout(m_labelGrid);
    m_labelLayout->setContentsMargins(0, 12, 0, 0);
    m_labelLayout->setHorizontalSpacing(8);
    m_labelLayout->setVerticalSpacing(8);
    m_labelLayout->setColumnStretch(0, 1);
    m_labelLayout->setColumnStretch(1, 1);
    labelsBox->addWidget(m_labelGrid);
    bodyColumn->addStretch(1);
    DrawerPainting::setScrollContent(scroll, body);
    column->addWidget(scroll, 1);

    QHBoxLayout* footerRow = nullptr;
    column->addWidget(bar(this, true, footerRow));
    // A plain text button: the label alone, at the footer's leading inset.
    ShellButton::Look textLook
        = ShellButton::plainLook(AppColor::textSecondary(), DrawerPainting::font(AppUIFontSize::body, QFont::Medium));
    textLook.paddingLeft = textLook.paddingRight = 0;
    textLook.fixedHeight = 30;
    textLook.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    m_labelSettings = new ShellButton(QStringLiteral("Label 设置"), QString(), textLook, this);
    m_labelSettings->setObjectName(QStringLiteral("direction-label-settings"));
    // Never squeezed to an elided name, nor wider than it.
    m_labelSettings->setMinimumWidth(m_labelSettings->sizeHint().width());
    connect(m_labelSettings, &QAbstractButton::clicked, this, [this] { m_manageLabels(); });
    footerRow->addWidget(m_labelSettings);
    footerRow->addStretch(1);
    m_done = new ShellButton(QStringLiteral("完成"), QString(), DirectionStyles::quietPrimary(), this);
    m_done->setObjectName(QStringLiteral("direction-done"));
    connect(m_done, &QAbstractButton::clicked, this, [this] { m_closeAction(); });
    footerRow->addWidget(m_done);
}

ShellButton* DirectionEditDrawer::periodButton(ExpectationPeriod period) const
{
    return period == ExpectationPeriod::daily ? m_daily : m_weekly;
}

void DirectionEditDrawer::chooseUnit(ExpectationUnit unit)
{
    if (const auto& e = m_direction.expectation)
        m_store.updateDirectionExpectation(m_direction.id, e->period, e->value, unit);
}

void DirectionEditDrawer::setDirection(const Direction& direction)
{
    const bool another = direction.id != m_direction.id;
    m_direction = direction;
    if (another || !m_name->hasFocus()) {
        if (m_name->text() != direction.name)
            m_name->setText(direction.name);
    }
    m_expectationTitle->setText(DirectionSurfacePresentation::expectationTitle(direction));
    {
        const QSignalBlocker block(m_switch);
        m_switch->setOn(direction.expectation.has_value());
    }
    m_detail->setVisible(direction.expectation.has_value());
    if (const auto& e = direction.expectation) {
        m_daily->setLook(DirectionStyles::inlineSegment(e->period == ExpectationPeriod::daily));
        m_weekly->setLook(DirectionStyles::inlineSegment(e->period == ExpectationPeriod::weekly));
        const QString value = QString::number(e->value);
        if (m_value->text() != value)
            m_value->setText(value);
        m_unit->setText(DirectionSurfacePresentation::unitText(e->unit));
    }
    rebuildLabels();
}

void DirectionEditDrawer::rebuildLabels()
{
    const auto offered = DirectionSurfacePresentation::activeLabels(m_store.direction().labels);
    std::vector<std::pair<QUuid, QString>> shown;
    for (const auto& label : offered)
        shown.emplace_back(label.id, label.name);
    if (shown != m_shownLabels) {
        m_shownLabels = shown;
        for (auto* chip : m_chips)
            delete chip;
        m_chips.clear();
        int index = 0;
        for (const auto& [id, name] : shown) {
            auto* chip = new DirectionLabelChip(id, name, m_labelGrid);
            const QUuid labelID = id;
            connect(chip, &QAbstractButton::clicked, this, [this, labelID] {
                m_store.toggleDirectionLabel(m_direction.id, labelID);
            });
            m_labelLayout->addWidget(chip, index / 2, index % 2);
            m_chips.push_back(chip);
            ++index;
        }
    }
    m_noLabels->setVisible(shown.empty());
    m_labelGrid->setVisible(!shown.empty());
    const auto& ids = m_direction.labelIds;
    for (auto* chip : m_chips)
        chip->setTicked(std::find(ids.begin(), ids.end(), chip->labelID()) != ids.end());
}

bool DirectionEditDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_name && event->type() == QEvent::FocusOut && m_name->text() != m_direction.name)
        m_name->setText(m_direction.name);
    return QWidget::eventFilter(watched, event);
}

void DirectionEditDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColor::panel());
    painter.fillRect(QRect(0, 0, 1, height()), AppColor::border());
}
