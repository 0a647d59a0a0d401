#pragma once

#include "core/Calendar.h"

#include <QDateTime>
#include <QString>

// The day and week keys that every planning record is filed under. A day key is
// "yyyy-MM-dd" of the local day; a week key is the day key of the Monday that begins the
// week. Keys have a fixed width, so comparing them as text compares dates.
namespace ActionFeedbackCalendar {

QString dayKey(const QDateTime& moment, const Calendar& calendar);
QString weekKey(const QDateTime& moment, const Calendar& calendar);

// Exactly four ASCII digits, a hyphen, two digits, a hyphen and two digits, nothing else.
// Only the shape is checked: 2025-02-31 passes.
bool isWellFormedKey(const QString& key);

} // namespace ActionFeedbackCalendar
