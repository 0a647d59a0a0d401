#include "ui/weekplan/WeekPlanGoalComposer.h"
#include "ui/controls/OutlinedControl.h"
#include "ui/controls/OverlaidLine.h"
#include "ui/controls/OverlayScrollBar.h"
#include "ui/controls/PopupAnchor.h"

#include "app/store/AppStore.h"
#include "app/weekplan/WeekPlanStore.h"
#include "ui/dayplan/DayPlanControls.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/ShellButton.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"
#include "ui/weekplan/DurationInput.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const std::optional<WeeklyTimeReferenceKind> kinds[] = { std::nullopt, WeeklyTimeReferenceKind::desired,
    WeeklyTimeReferenceKind::maximum };

// The picker's popover: a rounded body on the panel colour with its arrow on the picker's
// bottom edge (or on its top edge from above the picker when the screen has no room below);
// it closes on a click outside it.
class ProjectPopover : public QWidget {
public:
    static constexpr int arrow = 7;
    explicit ProjectPopover(QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("weekGoalProjectPopover"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_DeleteOnClose);
        setFixedWidth(220);
    }
    void place(QWidget* picker)
    {
        const DrawerPainting::ArrowPlacement placement = DrawerPainting::arrowPlacement(picker, size(), 2);
        m_arrowOnTop = placement.arrowOnTop;
        // The arrow's room on its edge, so the rows keep the full inset.
        layout()->setContentsMargins(AppSpacing::x2, AppSpacing::x2 + (m_arrowOnTop ? arrow : 0), AppSpacing::x2,
            AppSpacing::x2 + (m_arrowOnTop ? 0 : arrow));
        m_tipX = placement.tipX;
        move(placement.at);
        reshape();
    }
    bool arrowOnTop() const { return m_arrowOnTop; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        reshape();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::arrowPopover(painter, rect(), arrow, m_tipX, m_arrowOnTop, AppColor::panel());
    }

private:
    // Where the desktop does not blend, the window is cut to the body and its arrow.
    void reshape() { DesktopCompositing::shapeWhereNotBlended(this, DrawerPainting::arrowPopoverPath(rect(), arrow, m_tipX, m_arrowOnTop)); }

    qreal m_tipX = 0;
    bool m_arrowOnTop = true;
};

class SegmentTrack : public OutlinedBox {
public:
    explicit SegmentTrack(QWidget* parent = nullptr)
        : OutlinedBox(AppRadius::small, AppColor::controlTrack(), AppColor::controlBorder(), parent)
    {
    }
};

} // namespace

WeekPlanGoalComposer::WeekPlanGoalComposer(AppStore& store, std::function<void()> cancel, Save save, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_onCancel(std::move(cancel))
    , m_save(std::move(save))
{
    setObjectName(QStringLiteral("weekGoalComposer"));
    setAccessibleName(QStringLiteral("添加本周目标"));
    setFixedWidth(520);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x5, AppSpacing::x5, AppSpacing::x5, AppSpacing::x5);
    column->setSpacing(AppSpacing::x4);

    auto* heading = new QHBoxLayout;
    heading->addWidget(DrawerPainting::label(QStringLiteral("添加本周目标"), AppUIFontSize::title, QFont::DemiBold, AppColor::textPrimary(), this));
    heading->addStretch(1);
    m_close = DayPlanControls::iconButton(QStringLiteral("xmark"), QStringLiteral("关闭"), 28, AppColor::textMuted(), QColor(), this, 13);
    connect(m_close, &QAbstractButton::clicked, this, [this] { m_onCancel(); });
    heading->addWidget(m_close);
    column->addLayout(heading);

    m_title = new QPlainTextEdit(this);
    m_title->setObjectName(QStringLiteral("weekGoalTitle"));
    m_title->setAccessibleName(QStringLiteral("本周目标"));
    m_title->setPlaceholderText(QStringLiteral("这周想推进什么？"));
    m_title->setFrameShape(QFrame::NoFrame);
    m_title->setFont(DrawerPainting::font(19, QFont::Medium));
    // x3 above and below the text, then the field's line along the bottom of that padded area.
    m_title->document()->setDocumentMargin(0);
    m_title->setContentsMargins(0, AppSpacing::x3, 0, AppSpacing::x3);
    m_title->setTabChangesFocus(true);
    // Past four lines it scrolls under a scroller that shows only while it is used, over the text.
    m_title->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    new OverlayScrollBar(m_title);
    const int line = m_title->fontMetrics().lineSpacing();
    m_title->setFixedHeight(line * 2 + 2 * AppSpacing::x3);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Text, AppColor::textPrimary());
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::PlaceholderText, AppColor::textFaint());
    m_title->setPalette(palette);
    m_title->installEventFilter(this);
    connect(m_title, &QPlainTextEdit::textChanged, this, [this, line] {
        const int lines = std::clamp(int(m_title->document()->size().height()), 2, 4);
        m_title->setFixedHeight(line * lines + 2 * AppSpacing::x3);
        refresh();
    });
    // The line lies along the bottom of the field's padded area, inside its 12 below the text.
    new OverlaidLine(m_title, AppColor::border(), Qt::BottomEdge);
    column->addWidget(m_title);

    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(AppSpacing::x3);
    {
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
        look.foreground = AppColor::textPrimary();
        look.fill = AppColor::controlTrack();
        look.border = AppColor::controlBorder();
        look.radius = AppRadius::small;
        look.fixedHeight = 34;
        look.iconSize = 10;
        look.iconAfterText = true;
        look.iconAtTrailingEdge = true;
        // The label's spacing of 8 on both sides of a gap of at least 4 before the chevron.
        look.spacing = 8 + 4 + 8;
        look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        m_picker = new ShellButton(QString(), QStringLiteral("chevron.down"), look, this);
        m_picker->setObjectName(QStringLiteral("weekGoalProject"));
        m_picker->setToolTip(QStringLiteral("Project"));
        m_picker->setAccessibleName(QStringLiteral("Project"));
        connect(m_picker, &QAbstractButton::clicked, this, &WeekPlanGoalComposer::togglePopover);
        pickers->addWidget(m_picker, 1);
    }
    auto* track = new SegmentTrack(this);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    for (const auto& kind : kinds) {
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::Medium);
        look.foreground = AppColor::textMuted();
        look.radius = 4;
        look.fixedHeight = 30;
        look.paddingLeft = look.paddingRight = AppSpacing::x2;
        auto* option = new ShellButton(kind ? composerLabel(*kind) : QStringLiteral("无"), QString(), look, track);
        option->setToolTip(!kind ? QStringLiteral("不设置时间参照")
                : *kind == WeeklyTimeReferenceKind::desired ? QStringLiteral("这周希望投入的时间")
                                                            : QStringLiteral("这周最多投入的时间"));
        option->setCheckable(true);
        connect(option, &QAbstractButton::clicked, this, [this, kind] {
            m_kind = kind;
            refresh();
        });
        segments->addWidget(option, 1);
        m_options.push_back(option);
    }
    pickers->addWidget(track, 1);
    column->addLayout(pickers);

    m_duration = new DurationInput(DurationInput::Range { 30, 30, 10080 }, DurationText::UnitStyle::full, this);
    m_duration->setValue(m_minutes);
    connect(m_duration, &DurationInput::valueEdited, this, [this](std::int64_t minutes) {
        m_minutes = minutes;
        m_duration->setValue(minutes);
    });
    // Return in the field has taken the typed minutes already; then the composer saves.
    connect(m_duration, &DurationInput::submitted, this, &WeekPlanGoalComposer::performSave);
    column->addWidget(m_duration, 0, Qt::AlignLeft);

    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    {
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::body, QFont::Normal);
        look.foreground = AppColor::textMuted();
        look.fixedHeight = AppSpacing::x8;
        look.paddingLeft = look.paddingRight = AppSpacing::x3;
        m_cancel = new ShellButton(QStringLiteral("取消"), QString(), look, this);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_onCancel(); });
        footer->addWidget(m_cancel);
        look.font = DrawerPainting::font(AppUIFontSize::meta, QFont::DemiBold);
        look.foreground = AppColor::textPrimary();
        look.fill = AppColor::controlSelected();
        look.radius = AppRadius::small;
        look.paddingLeft = look.paddingRight = AppSpacing::x4;
        m_confirm = new ShellButton(QStringLiteral("添加目标"), QString(), look, this);
        m_confirm->setObjectName(QStringLiteral("weekGoalConfirm"));
        connect(m_confirm, &QAbstractButton::clicked, this, &WeekPlanGoalComposer::performSave);
        footer->addWidget(m_confirm);
    }
    column->addLayout(footer);

    const auto offered = m_store.weekPlan().weekPlanGoalAvailableProjects();
    if (!offered.empty())
        m_projectID = offered.front().id;
    connect(&m_store.projects(), &ProjectsStore::directionChanged, this, &WeekPlanGoalComposer::refresh);
    connect(&m_store.weekPlan(), &WeekPlanStore::weekPlanContextsChanged, this, &WeekPlanGoalComposer::refresh);
    refresh();
    QTimer::singleShot(0, m_title, [title = m_title] { title->setFocus(Qt::OtherFocusReason); });
}

void WeekPlanGoalComposer::refresh()
{
    std::optional<Direction> chosen;
    for (const Direction& direction : m_store.weekPlan().weekPlanGoalAvailableProjects()) {
        if (m_projectID == direction.id) {
            chosen = direction;
            break;
        }
    }
    m_picker->setText(chosen ? chosen->name : QStringLiteral("关联 Project"));
    m_picker->setAccessibleDescription(m_picker->text());
    ShellButton::Look look = m_picker->look();
    look.leadingBar = QColor();
    // Open state: the selected fill and the focus outline while the popover shows.
    look.fill = m_popover ? AppColor::controlSelected() : AppColor::controlTrack();
    look.border = m_popover ? AppColor::controlFocus() : AppColor::controlBorder();
    m_picker->setLook(look);
    for (QWidget* old : m_picker->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete old;
    QWidget* dot = DayPlanControls::dot(chosen ? AppColor::projectColor(chosen->colorToken) : AppColor::projectNeutral(), 6, m_picker);
    dot->move(AppSpacing::x3, (34 - 6) / 2);
    dot->show();
    look.paddingLeft = AppSpacing::x3 + 6 + 8;
    m_picker->setLook(look);
    for (std::size_t i = 0; i < m_options.size(); ++i) {
        const bool selected = kinds[i] == m_kind;
        ShellButton::Look option = m_options[i]->look();
        option.font = DrawerPainting::font(AppUIFontSize::meta, selected ? QFont::DemiBold : QFont::Medium);
        option.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
        option.fill = selected ? AppColor::controlSelected() : QColor();
        m_options[i]->setLook(option);
        m_options[i]->setChecked(selected);
    }
    m_duration->setVisible(m_kind.has_value());
    m_confirm->setEnabled(m_projectID && !m_title->toPlainText().trimmed().isEmpty());
}

std::optional<TypedDraftHolder::Draft> WeekPlanGoalComposer::typedDraft() const
{
    return draftOf(*this, Kind::weekGoal, m_title->toPlainText());
}

WeekPlanGoalComposer::~WeekPlanGoalComposer()
{
    // The popover goes first, while the picker its closing redraws still exists.
    if (m_popover) {
        m_popover->disconnect(this);
        delete m_popover;
    }
}

void WeekPlanGoalComposer::togglePopover()
{
    if (m_popover) {
        m_popover->close();
        return;
    }
    auto* popover = new ProjectPopover(this);
    m_popover = popover;
    connect(popover, &QObject::destroyed, this, [this] {
        m_popover = nullptr;
        refresh();
    });
    auto* rows = new QVBoxLayout(popover);
    rows->setContentsMargins(AppSpacing::x2, AppSpacing::x2 + ProjectPopover::arrow, AppSpacing::x2, AppSpacing::x2);
    rows->setSpacing(AppSpacing::x1);
    QWidget* chosen = nullptr;
    for (const Direction& direction : m_store.weekPlan().weekPlanGoalAvailableProjects()) {
        const bool selected = m_projectID == direction.id;
        ShellButton::Look look;
        look.font = DrawerPainting::font(AppUIFontSize::meta, selected ? QFont::Medium : QFont::Normal);
        look.foreground = selected ? AppColor::textPrimary() : AppColor::textSecondary();
        look.fill = selected ? AppColor::controlSelected() : QColor();
        look.fillHover = selected ? AppColor::controlSelected() : AppColor::controlTrack();
        look.border = selected ? AppColor::controlBorder() : QColor();
        look.radius = AppRadius::small;
        look.fixedHeight = AppSpacing::x8;
        look.paddingLeft = AppSpacing::x2 + 6 + AppSpacing::x2;
        look.paddingRight = AppSpacing::x2;
        look.alignment = Qt::AlignLeft | Qt::AlignVCenter;
        look.iconSize = selected ? 11 : 0;
        look.symbolColor = AppColor::textSecondary(); // the check mark, under the primary name
        look.iconAfterText = true;
        look.iconAtTrailingEdge = true;
        // The row's spacing of 8 on both sides of a gap of at least 4 before the checkmark.
        look.spacing = AppSpacing::x2 + AppSpacing::x1 + AppSpacing::x2;
        auto* row = new ShellButton(direction.name, selected ? QStringLiteral("checkmark") : QString(), look, popover);
        row->setObjectName(QStringLiteral("weekGoalProjectChoice"));
        row->setAccessibleName(direction.name);
        // The chosen row carries the selected trait: checked, as screen readers announce it.
        row->setCheckable(true);
        row->setChecked(selected);
        QWidget* dot = DayPlanControls::dot(AppColor::projectColor(direction.colorToken), 6, row);
        dot->move(AppSpacing::x2, (AppSpacing::x8 - 6) / 2);
        const QUuid id = direction.id;
        connect(row, &QAbstractButton::clicked, this, [this, id] { chooseProject(id); });
        rows->addWidget(row);
        if (selected)
            chosen = row;
    }
    PopupAnchor::closingPressStaysOff(popover, m_picker);
    popover->adjustSize();
    popover->place(m_picker);
    popover->show();
    PopupAnchor::takeKeyboard(popover, chosen);
    refresh();
}

void WeekPlanGoalComposer::chooseProject(const QUuid& projectID)
{
    m_projectID = projectID;
    if (m_popover)
        m_popover->close();
    refresh();
}

void WeekPlanGoalComposer::performSave()
{
    if (!m_projectID)
        return;
    const auto minutes = m_kind ? std::optional<std::int64_t>(m_minutes) : std::nullopt;
    m_save(m_title->toPlainText().trimmed(), *m_projectID, m_kind, minutes);
}

bool WeekPlanGoalComposer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_title && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            performSave();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WeekPlanGoalComposer::paintOutlinedShape(QPainter& painter) const
{
    DrawerPainting::roundedRect(painter, QRectF(rect()), AppRadius::medium, AppColor::raisedSurface(), AppColor::controlBorder());
}

void WeekPlanGoalComposer::paintEvent(QPaintEvent*)
{
    keepOutlineBehind(this);
    QPainter painter(this);
    paintOutlinedShape(painter);
}
