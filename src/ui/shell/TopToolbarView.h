#pragma once

#include "ui/shell/SegmentedDateNavigator.h"

#include <QWidget>

class QLabel;

// The 58-pixel bar above the time flow: the displayed day's date and weekday on the left,
// the date navigator (03:00-based today) in a 400-pixel frame on the right. It shows what
// it is given and reports the chosen day.
class TopToolbarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 58;

    TopToolbarView(SegmentedDateNavigator::Clock clock, Calendar calendar, QWidget* parent = nullptr);

    // The store's day title and displayed day.
    void setDay(const QString& dateTitle, const QDateTime& date);
    QString titleText() const;
    SegmentedDateNavigator* navigator() const { return m_navigator; }

Q_SIGNALS:
    void dateChosen(const QDateTime& date);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title = nullptr;
    SegmentedDateNavigator* m_navigator = nullptr;
};
