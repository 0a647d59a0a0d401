#include "ui/shell/SegmentedDateNavigator.h"
#include "ui/controls/PopupAnchor.h"
#include "ui/controls/PaintedAccessibility.h"
#include "ui/drawer/DrawerPainting.h"
#include "ui/shell/DesktopCompositing.h"
#include "ui/shell/ShellButton.h"
#include "ui/shell/ShellPainting.h"
#include "ui/style/AppColor.h"
#include "ui/style/AppRadius.h"
#include "ui/style/AppSpacing.h"
#include "ui/style/AppUIFontSize.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace Presentation = CompactDateNavigatorPresentation;

namespace {

ShellButton::Look segmentLook(bool selected)
{
    ShellButton::Look look;
    look.foreground = selected ? AppColor::textPrimary() : AppColor::textMuted();
    look.fill = selected ? AppColor::controlSelected() : QColor();
    look.fillPressed = selected ? AppColor::controlPressed() : QColor();
    look.radius = AppRadius::small;
    look.font = ShellPainting::font(AppUIFontSize::caption, QFont::Medium);
    look.paddingLeft = AppSpacing::x3;
    look.paddingRight = AppSpacing::x3;
    look.fixedHeight = 28;
    look.spacing = 5;
    return look;
}

// The popover's frame: the picker on a raised, rounded surface whose arrow points at the date
// segment, down at its top edge from above, or up at its bottom edge when it stands below.
class PickerPopup : public QWidget {
public:
    static constexpr int arrow = 7;
    explicit PickerPopup(QWidget* parent)
        : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    {
        setObjectName(QStringLiteral("datePickerPopup"));
        setAttribute(Qt::WA_TranslucentBackground);
        new QVBoxLayout(this);
        setArrow(false, 0);
    }
    void setArrow(bool onTop, qreal tipX)
    {
        m_arrowOnTop = onTop;
        m_tipX = tipX;
        layout()->setContentsMargins(0, onTop ? arrow : 0, 0, onTop ? 0 : arrow);
        reshape();
        update();
    }
    bool arrowOnTop() const { return m_arrowOnTop; }
    qreal tipX() const
    {
        return std::clamp<qreal>(m_tipX, AppRadius::medium + arrow, width() - AppRadius::medium - arrow);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        reshape();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawerPainting::arrowPopover(painter, rect(), arrow, tipX(), m_arrowOnTop, AppColor::raisedSurface());
    }

private:
    void reshape()
    {
        DesktopCompositing::shapeWhereNotBlended(this, DrawerPainting::arrowPopoverPath(rect(), arrow, tipX(), m_arrowOnTop));
    }
    bool m_arrowOnTop = false;
    qreal m_tipX = 0;
};

} // namespace

SegmentedDateNavigator::SegmentedDateNavigator(
    CompactDateNavigatorDayBasis basis, Clock clock, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , m_basis(basis)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    const QDateTime now = m_clock();
    m_selectedDate = Presentation::today(m_basis, now, m_calendar);
    m_displayedMonth = Presentation::monthStart(now, m_calendar);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppSpacing::x1);
    m_today = new ShellButton(QStringLiteral("今天"), {}, segmentLook(false), this);
    m_yesterday = new ShellButton(QStringLiteral("昨天"), {}, segmentLook(false), this);
    m_date = new ShellButton(QStringLiteral("日期"), QStringLiteral("calendar"), segmentLook(false), this);
    m_date->setAccessibleName(QStringLiteral("选择日期"));
    // 今天 and 昨天 are a choice of the day shown: tools read which is chosen.
    PaintedAccessibility::setExclusiveChoice(m_today);
    PaintedAccessibility::setExclusiveChoice(m_yesterday);
    row->addWidget(m_today);
    row->addWidget(m_yesterday);
    row->addWidget(m_date);

    connect(m_today, &QAbstractButton::clicked, this, [this] {
        Q_EMIT dateSelected(Presentation::today(m_basis, m_clock(), m_calendar));
        restyle();
    });
    connect(m_yesterday, &QAbstractButton::clicked, this, [this] {
        Q_EMIT dateSelected(Presentation::yesterday(m_basis, m_clock(), m_calendar));
        restyle();
    });
    connect(m_date, &QAbstractButton::clicked, this, [this] {
        if (isPickerPresented())
            closePicker();
        else
            openPicker();
    });

    restyle();
}

void SegmentedDateNavigator::setSelectedDate(const QDateTime& date)
{
    m_selectedDate = date;
    if (m_picker)
        m_picker->setSelectedDate(date);
    restyle();
}

void SegmentedDateNavigator::ensurePicker()
{
    // Made on first use: most pages never open it, and a switch of page stays quick.
    if (m_popup)
        return;
    m_popup = new PickerPopup(this);
    PopupAnchor::closingPressStaysOff(m_popup, m_date);
    m_picker = new CompactDateNavigatorMonthPicker(m_basis, m_clock, m_calendar, m_popup);
    m_popup->layout()->addWidget(m_picker);
    connect(m_picker, &CompactDateNavigatorMonthPicker::dateSelected, this, [this](const QDateTime& day) {
        Q_EMIT dateSelected(day);
        closePicker();
    });
    connect(m_picker, &CompactDateNavigatorMonthPicker::displayedMonthChanged, this,
        [this](const QDateTime& month) { m_displayedMonth = month; });
}

void SegmentedDateNavigator::refresh()
{
    restyle();
}

void SegmentedDateNavigator::restyle()
{
    const auto segment = Presentation::selectedSegment(m_selectedDate, m_basis, m_clock(), m_calendar);
    ShellButton::Look dateLook = segmentLook(segment == Presentation::Segment::custom);
    dateLook.iconSize = AppUIFontSize::micro;
    m_today->setLook(segmentLook(segment == Presentation::Segment::today));
    m_yesterday->setLook(segmentLook(segment == Presentation::Segment::yesterday));
    m_today->setChecked(segment == Presentation::Segment::today);
    m_yesterday->setChecked(segment == Presentation::Segment::yesterday);
    m_date->setLook(dateLook);
}

bool SegmentedDateNavigator::isPickerPresented() const
{
    return m_popup && m_popup->isVisible();
}

void SegmentedDateNavigator::openPicker()
{
    ensurePicker();
    m_displayedMonth = Presentation::monthStart(m_selectedDate, m_calendar);
    m_picker->setSelectedDate(m_selectedDate);
    m_picker->setDisplayedMonth(m_displayedMonth);
    auto* popup = static_cast<PickerPopup*>(m_popup);
    popup->setArrow(false, 0);
    popup->adjustSize();
    // Above the date segment, its arrow on the segment's top edge; below it, the arrow on the
    // bottom edge, when the screen has no room above. Kept on the screen.
    const auto placement = DrawerPainting::arrowPlacement(m_date, popup->size(), 0, true);
    popup->setArrow(placement.arrowOnTop, placement.tipX);
    popup->move(placement.at);
    popup->show();
    PopupAnchor::takeKeyboard(popup, m_picker->chosenDay());
}

void SegmentedDateNavigator::closePicker()
{
    if (m_popup)
        m_popup->hide();
}

CompactDateNavigatorMonthPicker::CompactDateNavigatorMonthPicker(
    CompactDateNavigatorDayBasis basis, SegmentedDateNavigator::Clock clock, Calendar calendar, QWidget* parent)
    : QWidget(parent)
    , m_basis(basis)
    , m_clock(std::move(clock))
    , m_calendar(std::move(calendar))
{
    setFixedWidth(width);
    const QDateTime now = m_clock();
    m_selectedDate = Presentation::today(m_basis, now, m_calendar);
    m_displayedMonth = Presentation::monthStart(now, m_calendar);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(AppSpacing::x4, AppSpacing::x4, AppSpacing::x4, AppSpacing::x4);
    column->setSpacing(0);

    ShellButton::Look stepLook;
    stepLook.foreground = AppColor::textMuted();
    stepLook.foregroundPressed = AppColor::textPrimary();
    stepLook.fillPressed = AppColor::controlPressed();
    stepLook.radius = 6;
    stepLook.iconSize = 10;
    stepLook.paddingLeft = 0;
    stepLook.paddingRight = 0;
    stepLook.fixedHeight = 30;
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 2, 0, 2 + 10);
    m_previous = new ShellButton({}, QStringLiteral("chevron.left"), stepLook, this);
    m_previous->setFixedWidth(30);
    m_previous->setToolTip(QStringLiteral("上个月"));
    m_previous->setAccessibleName(QStringLiteral("上个月"));
    m_next = new ShellButton({}, QStringLiteral("chevron.right"), stepLook, this);
    m_next->setFixedWidth(30);
    m_next->setToolTip(QStringLiteral("下个月"));
    m_next->setAccessibleName(QStringLiteral("下个月"));
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(ShellPainting::font(13, QFont::DemiBold));
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, AppColor::textPrimary());
    m_title->setPalette(tp);
    header->addWidget(m_previous);
    header->addStretch(1);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_next);
    column->addLayout(header);
    connect(m_previous, &QAbstractButton::clicked, this,
        [this] { setDisplayedMonth(Presentation::steppedMonth(m_displayedMonth, -1, m_calendar)); });
    connect(m_next, &QAbstractButton::clicked, this,
        [this] { setDisplayedMonth(Presentation::steppedMonth(m_displayedMonth, 1, m_calendar)); });

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(3);
    grid->setVerticalSpacing(3);
    const QStringList weekdays { QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日") };
    for (int c = 0; c < 7; ++c) {
        auto* day = new QLabel(weekdays[c], this);
        day->setTextFormat(Qt::PlainText);
        day->setAlignment(Qt::AlignCenter);
        day->setFixedHeight(24);
        day->setFont(ShellPainting::font(10, QFont::Medium));
        QPalette p = day->palette();
        p.setColor(QPalette::WindowText, AppColor::textFaint());
        day->setPalette(p);
        grid->addWidget(day, 0, c);
    }
    for (int i = 0; i < Presentation::gridCellCount; ++i) {
        auto* cell = new ShellButton(this);
        cell->setMinimumWidth(30);
        cell->setMaximumWidth(40);
        // Read as one of the month's days, checked on the shown day.
        PaintedAccessibility::setExclusiveChoice(cell);
        m_days.push_back(cell);
        grid->addWidget(cell, 1 + i / 7, i % 7);
        connect(cell, &QAbstractButton::clicked, this, [this, i] {
            if (std::size_t(i) < m_cells.size())
                Q_EMIT dateSelected(m_cells[std::size_t(i)].date);
        });
    }
    column->addLayout(grid);

    m_dividerHost = new QWidget(this);
    m_dividerHost->setFixedHeight(13 + 1 + 12);
    column->addWidget(m_dividerHost);

    auto* quick = new QHBoxLayout;
    quick->setSpacing(6);
    ShellButton::Look quickLook;
    quickLook.foreground = AppColor::textSecondary();
    // Plain: its own fill only, the same under the press.
    quickLook.fill = AppColor::controlSelected();
    quickLook.radius = 6;
    quickLook.font = ShellPainting::font(11, QFont::Medium);
    quickLook.fixedHeight = 30;
    for (int i = 0; i < 3; ++i) {
        auto* button = new ShellButton({}, {}, quickLook, this);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_quick.push_back(button);
        quick->addWidget(button, 1);
        connect(button, &QAbstractButton::clicked, this, [this, i] {
            if (std::size_t(i) < m_quickDates.size())
                Q_EMIT dateSelected(m_quickDates[std::size_t(i)]);
        });
    }
    column->addLayout(quick);
    rebuild();
}

void CompactDateNavigatorMonthPicker::setSelectedDate(const QDateTime& date)
{
    m_selectedDate = date;
    rebuild();
}

void CompactDateNavigatorMonthPicker::setDisplayedMonth(const QDateTime& month)
{
    const QDateTime start = Presentation::monthStart(month, m_calendar);
    const bool changed = start != m_displayedMonth;
    m_displayedMonth = start;
    rebuild();
    if (changed)
        Q_EMIT displayedMonthChanged(m_displayedMonth);
}

QString CompactDateNavigatorMonthPicker::titleText() const
{
    return m_title->text();
}

QWidget* CompactDateNavigatorMonthPicker::chosenDay() const
{
    for (ShellButton* day : m_days) {
        if (day->isChecked() && day->isVisible())
            return day;
    }
    return nullptr;
}

void CompactDateNavigatorMonthPicker::rebuild()
{
    const QDateTime now = m_clock();
    m_title->setText(Presentation::monthTitle(m_displayedMonth, m_calendar));
    m_cells = Presentation::monthCells(m_displayedMonth, m_calendar);
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        ShellButton* button = m_days[i];
        if (i >= m_cells.size()) {
            button->setVisible(false);
            continue;
        }
        const CompactDateNavigatorMonthCell& cell = m_cells[i];
        const auto style = Presentation::cellStyle(cell, m_selectedDate, m_basis, now, m_calendar);
        ShellButton::Look look;
        look.foreground = style.isSelected ? AppColor::canvas()
            : cell.isInDisplayedMonth      ? AppColor::textSecondary()
                                           : AppColor::textFaint();
        // Plain, without chrome: the press adds no fill.
        look.fill = style.isSelected ? AppColor::projectTeal() : QColor();
        if (style.showsTodayRing) {
            QColor ring = AppColor::projectTeal();
            ring.setAlphaF(0.68);
            look.border = ring;
        }
        look.radius = 6;
        look.font = ShellPainting::font(11, style.isSelected ? QFont::Bold : QFont::Normal);
        look.paddingLeft = 0;
        look.paddingRight = 0;
        look.fixedHeight = 34;
        button->setLook(look);
        button->setText(QString::number(cell.day));
        button->setAccessibleName(Presentation::accessibleDate(cell.date, m_calendar));
        button->setChecked(style.isSelected);
        button->setVisible(true);
    }
    const auto choices = Presentation::quickChoices(m_basis, now, m_calendar);
    m_quickDates.clear();
    for (std::size_t i = 0; i < m_quick.size() && i < choices.size(); ++i) {
        m_quick[i]->setText(choices[i].title);
        m_quickDates.push_back(choices[i].date);
    }
    update();
}

void CompactDateNavigatorMonthPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect host = m_dividerHost->geometry();
    painter.fillRect(QRect(host.left(), host.top() + 13, host.width(), 1), AppColor::border());
}
