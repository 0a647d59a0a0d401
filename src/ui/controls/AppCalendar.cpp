#include "ui/controls/AppCalendar.h"

#include "ui/drawer/DrawerPainting.h"
#include "ui/controls/OutlineStroke.h"
#include "ui/icons/AppIcons.h"
#include "ui/style/AppColor.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextCharFormat>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int stepSymbolSize = 10;
constexpr qreal dayRadius = 6;

// A day's rounded square: 3 points between neighbours, its edges on whole device pixels so the
// fill and today's ring are sharp.
QRectF dayShape(const QPainter& painter, const QRect& cell)
{
    const QRectF shape = QRectF(cell).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal scale = OutlineStroke::deviceScale(painter);
    if (scale <= 0)
        return shape;
    const auto snap = [scale](qreal v) { return std::floor(v * scale + 0.5) / scale; };
    return QRectF(QPointF(snap(shape.left()), snap(shape.top())), QPointF(snap(shape.right()), snap(shape.bottom())));
}

} // namespace

AppCalendar::AppCalendar(const QColor& surface, QWidget* parent)
    : QCalendarWidget(parent)
    , m_surface(surface)
{
    // The locale first: a change of locale resets the first day of the week (event() keeps it).
    setLocale(QLocale(QLocale::Chinese, QLocale::China));
    setFirstDayOfWeek(Qt::Monday);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setGridVisible(false);

    setColours();
    if (auto* band = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar")))
        band->setBackgroundRole(QPalette::Window);

    QTextCharFormat weekday;
    weekday.setForeground(AppColor::textFaint());
    weekday.setFont(DrawerPainting::font(10, QFont::Medium));
    setHeaderTextFormat(weekday);
    // Qt marks the weekend in red; here it is drawn as the other days.
    for (const Qt::DayOfWeek day : { Qt::Saturday, Qt::Sunday })
        setWeekdayTextFormat(day, QTextCharFormat());
    setStepSymbols();
    placeTitle();
}

void AppCalendar::placeTitle()
{
    // The day navigator's title in place of Qt's month menu and year field: one month at a time,
    // by the steps alone.
    auto* band = findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"));
    auto* row = band ? qobject_cast<QHBoxLayout*>(band->layout()) : nullptr;
    auto* month = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    auto* year = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
    if (!row || !month || !year)
        return;
    m_title = new QLabel(band);
    m_title->setObjectName(QStringLiteral("appCalendarTitle"));
    m_title->setFont(DrawerPainting::font(13, QFont::DemiBold));
    QPalette text = m_title->palette();
    text.setColor(QPalette::WindowText, AppColor::textPrimary());
    m_title->setPalette(text);
    row->insertWidget(row->indexOf(month), m_title);
    month->hide();
    year->hide();
    const auto retitle = [this] { m_title->setText(monthTitle()); };
    connect(this, &QCalendarWidget::currentPageChanged, m_title, retitle);
    retitle();
}

QString AppCalendar::monthTitle() const
{
    return QString::number(yearShown()) + QStringLiteral("年") + QString::number(monthShown()) + QStringLiteral("月");
}

void AppCalendar::setToday(QDate today)
{
    if (today == m_today)
        return;
    m_today = today;
    updateCells();
}

void AppCalendar::setColours()
{
    // The cells, the weekday row and the month's band on the surface; the band's month and
    // year (drawn in the highlighted text) primary, the days secondary, other months faint.
    QPalette colours = palette();
    for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
        for (const QPalette::ColorRole role : { QPalette::Window, QPalette::Base, QPalette::AlternateBase })
            colours.setColor(group, role, m_surface);
        colours.setColor(group, QPalette::Text,
            group == QPalette::Disabled ? AppColor::textFaint() : AppColor::textSecondary());
        colours.setColor(group, QPalette::HighlightedText, AppColor::textPrimary());
    }
    setPalette(colours);
}

void AppCalendar::setStepSymbols()
{
    const struct {
        const char* objectName;
        const char* symbol;
        const char* name;
    } steps[] = {
        { "qt_calendar_prevmonth", isRightToLeft() ? "chevron.right" : "chevron.left", "上个月" },
        { "qt_calendar_nextmonth", isRightToLeft() ? "chevron.left" : "chevron.right", "下个月" },
    };
    for (const auto& step : steps) {
        auto* button = findChild<QToolButton*>(QString::fromLatin1(step.objectName));
        if (!button)
            continue;
        button->setIcon(AppIcons::symbolIcon(QString::fromLatin1(step.symbol), AppColor::textMuted(), stepSymbolSize));
        button->setIconSize(QSize(stepSymbolSize, stepSymbolSize));
        button->setToolTip(QString::fromUtf8(step.name));
        button->setAccessibleName(QString::fromUtf8(step.name));
    }
}

bool AppCalendar::event(QEvent* event)
{
    const bool handled = QCalendarWidget::event(event);
    switch (event->type()) {
    case QEvent::LocaleChange:
        setFirstDayOfWeek(Qt::Monday);
        break;
    case QEvent::Polish:
        // A style sheet's style, polishing a calendar under it, puts the application's colours
        // back, on the calendar and on its parts (the band, the days), which then no longer
        // take the calendar's.
        setColours();
        break;
    case QEvent::ChildPolished:
        if (auto* part = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()); part && !part->isWindow())
            part->setPalette(palette());
        break;
    case QEvent::LayoutDirectionChange:
    case QEvent::StyleChange:
        // Qt puts its own arrow pictures back.
        setStepSymbols();
        break;
    default:
        break;
    }
    return handled;
}

void AppCalendar::paintCell(QPainter* painter, const QRect& rect, QDate date) const
{
    const bool selected = date == selectedDate();
    const bool shown = date.month() == monthShown() && date.year() == yearShown() && date >= minimumDate()
        && date <= maximumDate() && isEnabled();
    painter->save();
    painter->fillRect(rect, m_surface);
    const QRectF shape = dayShape(*painter, rect);
    if (selected) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColor::projectTeal());
        painter->drawRoundedRect(shape, dayRadius, dayRadius);
    }
    else if (date == m_today) {
        // A chosen today shows the fill alone; the ring lies on the square's edge by the
        // outlines' one rule.
        QColor ring = AppColor::projectTeal();
        ring.setAlphaF(0.68);
        const QRectF line = OutlineStroke::strokeRect(*painter, shape, 1);
        const qreal radius = OutlineStroke::strokeRadius(dayRadius, shape, line);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(ring, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(line, radius, radius);
    }
    painter->setFont(DrawerPainting::font(11, selected ? QFont::Bold : QFont::Normal));
    painter->setPen(selected ? AppColor::canvas() : shown ? AppColor::textSecondary() : AppColor::textFaint());
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}
