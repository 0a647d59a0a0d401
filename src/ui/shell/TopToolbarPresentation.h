#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

// What the bar above the time flow shows and does with a chosen date.
namespace TopToolbarPresentation {

// The store's day title without a leading "今天" or "昨天"; the pieces joined by two
// spaces ("3月5日 · 周三" reads "3月5日  周三").
QString displayDateTitle(const QString& dateTitle);

// What choosing a date asks of the store: load the day that starts at 00:00 of the chosen
// date, and follow the current day only when that is the current time-flow day.
struct DateChoice {
    QDateTime day;
    bool followsCurrentEvidenceDay = false;
    friend bool operator==(const DateChoice&, const DateChoice&) = default;
};
DateChoice choose(const QDateTime& chosen, const QDateTime& now, const Calendar& calendar);

} // namespace TopToolbarPresentation
