#include "ui/direction/DirectionSheets.h"

#include "app/projects/ProjectsStore.h"
#include "ui/controls/AppSwitch.h"
#include "ui/controls/EdgeLine.h"
#include "ui/direction/DirectionControls.h"
#include "ui/direction/DirectionSurfacePresentation.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/WindowSheetHost.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/controls/ButtonReturnKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void paintSheet(QPainter& painter, const QRectF& rect)
{
    DrawerPainting::roundedRect(painter, rect, AppRadius::large, AppColor::panel(), AppColor::border());
}

WindowSheetHost::Options sheetOptions()
{
    WindowSheetHost::Options options;
    options.drawsCard = false;
    return options;
}

} // namespace

// --- NewDirectionSheet ---

NewDirectionSheet::NewDirectionSheet(ProjectsStore& store, Created onCreated, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onCreated(std::move(onCreated))
{
    setObjectName(QStringLiteral("new-direction-sheet"));
    // Return creates from the name field only; its buttons take no Return.
    ButtonReturnKey::keepFor(this);
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(18);

    // The rows take the stack's default spacing, 8 (a nested row would take the column's 18).
    auto* header = new QHBoxLayout;
    header->setSpacing(AppSpacing::x2);
    header->addWidget(DrawerPainting::label(
        QStringLiteral("新建方向"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), this));
    header->addStretch(1);
    m_close = DirectionStyles::closeButton(this);
    connect(m_close, &QAbstractButton::clicked, this, &NewDirectionSheet::close);
    header->addWidget(m_close);
    column->addLayout(header);

    auto* nameBox = new QVBoxLayout;
    nameBox->setSpacing(7);
    nameBox->addWidget(DrawerPainting::label(
        QStringLiteral("名称"), AppUIFontSize::body, QFont::DemiBold, AppColor::textSecondary(), this));
    m_name = DirectionStyles::textField(QStringLiteral("例如：阅读"), false, this);
    m_name->setObjectName(QStringLiteral("new-direction-name"));
    nameBox->addWidget(m_name);
    column->addLayout(nameBox);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(AppSpacing::x2);
    buttons->addStretch(1);
    m_cancel = new ShellButton(QStringLiteral("取消"), QString(), DirectionStyles::quietGhost(), this);
    connect(m_cancel, &QAbstractButton::clicked, this, &NewDirectionSheet::close);
    buttons->addWidget(m_cancel);
    m_create = new ShellButton(QStringLiteral("创建"), QString(), DirectionStyles::quietPrimary(), this);
    m_create->setObjectName(QStringLiteral("new-direction-create"));
    connect(m_create, &QAbstractButton::clicked, this, &NewDirectionSheet::create);
    buttons->addWidget(m_create);
    column->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, [this] { m_create->setEnabled(!trimmedName().isEmpty()); });
    connect(m_name, &QLineEdit::returnPressed, this, &NewDirectionSheet::create);
    m_create->setEnabled(false);
}

NewDirectionSheet* NewDirectionSheet::present(ProjectsStore& store, QWidget* anchor, Created onCreated)
{
    auto* sheet = new NewDirectionSheet(store, std::move(onCreated));
    WindowSheetHost::present(anchor, sheet, sheetOptions());
    return sheet;
}

QString NewDirectionSheet::trimmedName() const { return m_name->text().trimmed(); }

bool NewDirectionSheet::create()
{
    if (trimmedName().isEmpty())
        return false;
    const QPointer<NewDirectionSheet> self(this);
    const auto created = m_store.addDirection(trimmedName(), ThemeColorToken::focus, DirectionKind::invest);
    if (!self || !created)
        return false;
    if (m_onCreated)
        m_onCreated(*created);
    if (self)
        close();
    return true;
}

void NewDirectionSheet::close()
{
    if (WindowSheetHost::hostFor(this))
        WindowSheetHost::dismiss(this);
    else
        hide();
}

void NewDirectionSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_name->setFocus(Qt::OtherFocusReason);
}

void NewDirectionSheet::paintOutlinedShape(QPainter& painter) const
{
    paintSheet(painter, QRectF(rect()));
}

void NewDirectionSheet::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}

// --- LabelManagerSheet ---

LabelManagerSheet::LabelManagerSheet(ProjectsStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("label-manager-sheet"));
    setFixedSize(680, 540);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Its line is drawn over its own bottom edge.
    auto* header = new EdgeLine(false, AppColor::border(), this);
    header->setFixedHeight(64);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(22, 0, 22, 0);
    headerRow->addWidget(DrawerPainting::label(
        QStringLiteral("Label 设置"), AppUIFontSize::heading, QFont::DemiBold, AppColor::textPrimary(), header));
    headerRow->addStretch(1);
    m_close = DirectionStyles::closeButton(header);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (WindowSheetHost::hostFor(this))
            WindowSheetHost::dismiss(this);
        else
            hide();
    });
    headerRow->addWidget(m_close);
    column->addWidget(header);

    QScrollArea* scroll = DrawerPainting::scrollArea(this, true);
    m_list = new QWidget;
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, AppRadius::large);
    m_listLayout->setSpacing(0);
    m_listLayout->addStretch(1);
    DrawerPainting::setScrollContent(scroll, m_list);
    column->addWidget(scroll, 1);

    connect(&m_store, &ProjectsStore::directionChanged, this, &LabelManagerSheet::refresh);
    refresh();
}

LabelManagerSheet* LabelManagerSheet::present(ProjectsStore& store, QWidget* anchor)
{
    auto* sheet = new LabelManagerSheet(store);
    WindowSheetHost::present(anchor, sheet, sheetOptions());
    return sheet;
}

void LabelManagerSheet::refresh()
{
    const DirectionViewState& state = m_store.direction();
    const auto labels = DirectionSurfacePresentation::activeLabels(state.labels);
    std::vector<QUuid> ids;
    for (const auto& label : labels)
        ids.push_back(label.id);
    if (ids != m_shownIDs) {
        m_shownIDs = ids;
        while (m_listLayout->count() > 1) {
            QLayoutItem* item = m_listLayout->takeAt(0);
            delete item->widget();
            delete item;
        }
        m_rows.clear();
        int index = 0;
        for (const auto& label : labels) {
            // At least 48 high, its soft line drawn over its bottom edge.
            auto* rowWidget = new EdgeLine(false, AppColor::borderSoft(), m_list);
            rowWidget->setMinimumHeight(48);
            auto* line = new QHBoxLayout(rowWidget);
            line->setContentsMargins(22, 0, 22, 0);
            line->setSpacing(12);
            auto* text = new QVBoxLayout;
            text->setSpacing(3);
            Row row;
            row.labelID = label.id;
            row.name = DrawerPainting::label({}, AppUIFontSize::body, QFont::Medium, AppColor::textPrimary(), rowWidget);
            // One line, cut where its row's room ends.
            row.desc = DrawerPainting::oneLineLabel({}, AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), rowWidget);
            // The two lines stand together in the row's middle.
            text->addStretch(1);
            text->addWidget(row.name);
            text->addWidget(row.desc);
            text->addStretch(1);
            line->addLayout(text, 1);
            // The row's 12 on both sides of a gap of at least 12 (a spacer takes none of its own).
            line->addSpacing(12 + 12);
            row.usage = DrawerPainting::label({}, AppUIFontSize::caption, QFont::Normal, AppColor::textFaint(), rowWidget);
            line->addWidget(row.usage);
            const QUuid id = label.id;
            const auto makeSwitch = [&](const QString& title, const QString& tip) {
                auto* s = new AppSwitch(title, AppControlSize::small, rowWidget);
                s->setFont(DrawerPainting::font(AppUIFontSize::caption, QFont::Normal));
                s->setTitleColor(AppColor::textMuted());
                s->setToolTip(tip);
                s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
                line->addWidget(s);
                return s;
            };
            row.focus = makeSwitch(QStringLiteral("专注"), QStringLiteral("允许此 Label 参与自动专注识别"));
            row.breakDetection
                = makeSwitch(QStringLiteral("休息检测"), QStringLiteral("允许此 Label 在连续空闲 5 分钟后生成休息"));
            connect(row.focus, &AppSwitch::toggled, this, [this, id](bool on) {
                m_store.setLabelFocusEligibility(id, on);
                refresh();
            });
            connect(row.breakDetection, &AppSwitch::toggled, this, [this, id](bool on) {
                m_store.setLabelBreakDetectionEligibility(id, on);
                refresh();
            });
            m_listLayout->insertWidget(index++, rowWidget);
            m_rows.push_back(row);
        }
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const DirectionLabel& label = labels[i];
        Row& row = m_rows[i];
        row.name->setText(label.name);
        row.desc->setText(label.desc);
        row.usage->setText(DirectionSurfacePresentation::usageText(label, state.directions));
        const QSignalBlocker a(row.focus), b(row.breakDetection);
        row.focus->setOn(label.isFocusEligible);
        row.breakDetection->setOn(label.isBreakDetectionEligible);
    }
}

void LabelManagerSheet::paintOutlinedShape(QPainter& painter) const
{
    paintSheet(painter, QRectF(rect()));
}

void LabelManagerSheet::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}
