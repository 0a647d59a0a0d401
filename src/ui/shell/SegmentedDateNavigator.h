#pragma once

#include "core/Calendar.h"
#include "ui/shell/CompactDateNavigatorPresentation.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class ShellButton;
class CompactDateNavigatorMonthPicker;
class QFrame;

// The "今天 / 昨天 / 日期" control with which a page switches the day it shows. It holds no
// selection: the page passes the day it shows and hears every choice through
// dateSelected(), always 00:00 of a calendar day.
class SegmentedDateNavigator : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    SegmentedDateNavigator(CompactDateNavigatorDayBasis basis, Clock clock, Calendar calendar, QWidget* parent = nullptr);

    void setSelectedDate(const QDateTime& date);
    const QDateTime& selectedDate() const { return m_selectedDate; }
    const QDateTime& displayedMonth() const { return m_displayedMonth; }
    CompactDateNavigatorDayBasis dayBasis() const { return m_basis; }
    // Redraws the segments against the clock (after the day changed at midnight or 03:00).
    void refresh();

    ShellButton* todayButton() const { return m_today; }
    ShellButton* yesterdayButton() const { return m_yesterday; }
    ShellButton* dateButton() const { return m_date; }
    bool isPickerPresented() const;
    // Made on the first opening; null before.
    CompactDateNavigatorMonthPicker* picker() const { return m_picker; }
    QWidget* pickerPopup() const { return m_popup; }

    // The date segment's action: the picker opens on the month of the shown day.
    void openPicker();
    void closePicker();

Q_SIGNALS:
    void dateSelected(const QDateTime& day);

private:
    void restyle();
    void ensurePicker();

    CompactDateNavigatorDayBasis m_basis;
    Clock m_clock;
    Calendar m_calendar;
    QDateTime m_selectedDate;
    QDateTime m_displayedMonth;
    ShellButton* m_today = nullptr;
    ShellButton* m_yesterday = nullptr;
    ShellButton* m_date = nullptr;
    QWidget* m_popup = nullptr;
    CompactDateNavigatorMonthPicker* m_picker = nullptr;
};

// The month grid the date segment opens: header with the month and two step buttons,
// Monday-first weekday labels, 42 day cells, and "今天", "明天", "下周一".
class CompactDateNavigatorMonthPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 310;

    CompactDateNavigatorMonthPicker(CompactDateNavigatorDayBasis basis, SegmentedDateNavigator::Clock clock,
        Calendar calendar, QWidget* parent = nullptr);

    void setSelectedDate(const QDateTime& date);
    void setDisplayedMonth(const QDateTime& month);
    const QDateTime& displayedMonth() const { return m_displayedMonth; }
    QString titleText() const;
    // The shown day's cell, when the shown month holds it.
    QWidget* chosenDay() const;
    // The day buttons in grid order and the quick buttons in row order.
    const std::vector<ShellButton*>& dayButtons() const { return m_days; }
    const std::vector<ShellButton*>& quickButtons() const { return m_quick; }
    ShellButton* previousMonthButton() const { return m_previous; }
    ShellButton* nextMonthButton() const { return m_next; }
    const std::vector<CompactDateNavigatorMonthCell>& cells() const { return m_cells; }

Q_SIGNALS:
    void dateSelected(const QDateTime& day);
    void displayedMonthChanged(const QDateTime& month);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();

    CompactDateNavigatorDayBasis m_basis;
    SegmentedDateNavigator::Clock m_clock;
    Calendar m_calendar;
    QDateTime m_selectedDate;
    QDateTime m_displayedMonth;
    std::vector<CompactDateNavigatorMonthCell> m_cells;
    std::vector<QDateTime> m_quickDates;
    class QLabel* m_title = nullptr;
    ShellButton* m_previous = nullptr;
    ShellButton* m_next = nullptr;
    std::vector<ShellButton*> m_days;
    std::vector<ShellButton*> m_quick;
    QWidget* m_dividerHost = nullptr;
};
