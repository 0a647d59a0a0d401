#pragma once

#include <QCalendarWidget>
#include <QColor>

// Every month calendar of the program: Qt's calendar in the day navigator's look. Chinese names,
// weeks from Monday whatever the locale says, the month's title as "2026年3月" between our chevron
// symbols, the chosen day filled with the accent and today ringed in it, days of other months (and
// days it does not offer) faint, the weekend as the other days, all on `surface`.
class AppCalendar : public QCalendarWidget {
public:
    explicit AppCalendar(const QColor& surface, QWidget* parent = nullptr);

    const QColor& surface() const { return m_surface; }
    // The day drawn as today (the caller's clock; none until set).
    void setToday(QDate today);
    QDate today() const { return m_today; }
    // The month's title between the steps.
    QString monthTitle() const;

protected:
    bool event(QEvent* event) override;
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void setColours();
    void setStepSymbols();
    void placeTitle();

    QColor m_surface;
    QDate m_today;
    class QLabel* m_title = nullptr;
};
