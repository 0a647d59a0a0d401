#pragma once

#include <QCalendarWidget>
#include <QColor>

// Every month calendar of the program: Qt's calendar in the day navigator's look. Chinese names,
// weeks from Monday whatever the locale says, the month steps as our chevron symbols, the chosen
// day filled with the accent, days of other months (and days it does not offer) faint, the weekend
// as the other days, all on `surface`.
class AppCalendar : public QCalendarWidget {
public:
    explicit AppCalendar(const QColor& surface, QWidget* parent = nullptr);

    const QColor& surface() const { return m_surface; }

protected:
    bool event(QEvent* event) override;
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override;

private:
    void setColours();
    void setStepSymbols();

    QColor m_surface;
};
