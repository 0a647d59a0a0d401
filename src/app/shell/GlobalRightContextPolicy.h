#pragma once

#include "core/planning/DayPlanContextSource.h"

#include <QSet>
#include <QString>

#include <vector>

// One source button of a right context rail.
struct GlobalRightContextItem {
    QString source; // the source's stored name; its identity
    QString title;
    QString iconName;
    bool startsNewGroup = false;
    friend bool operator==(const GlobalRightContextItem&, const GlobalRightContextItem&) = default;
};

// Which context sources the day-based pages offer, in which order, with which titles and
// icons, and which of them a day other than today allows.
namespace GlobalRightContextPolicy {

QString sourceName(DayPlanContextSource source);

const std::vector<GlobalRightContextItem>& items();
// Without the day overview and the day's todos.
std::vector<GlobalRightContextItem> dayPlanItems();
// Without last night's handoff and the calendar.
std::vector<GlobalRightContextItem> zedeRiviItems();
// The title of the source in the full list; empty for an unknown source.
QString title(DayPlanContextSource source);
// Every source on today; only the overview and thoughts on another day.
QSet<QString> availableSources(bool isToday);

} // namespace GlobalRightContextPolicy
