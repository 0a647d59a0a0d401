#pragma once

#include <QDateTime>
#include <QString>

class PreferenceStore;
class ThoughtsRepository;

// The daily reminder and its collapsed flag in the standard preferences, and the one-time
// move of the legacy single-day morning text into that day's morning thought.
namespace DayPlanSelfReminderPreference {

inline const QString reminderKey = QStringLiteral("pallamo.dayPlan.selfReminder");
inline const QString collapsedKey = QStringLiteral("pallamo.dayPlan.selfReminder.collapsed");
inline const QString legacyTextKey = QStringLiteral("pallamo.dayPlan.morningClear");
inline const QString legacyDayKey = QStringLiteral("pallamo.dayPlan.morningClearDay");

// Empty when none is stored.
QString dailyReminder(const PreferenceStore& defaults);
// Stored exactly as given; the empty text removes the key.
void saveDailyReminder(const QString& text, PreferenceStore& defaults);
bool isCollapsed(const PreferenceStore& defaults);
void setCollapsed(bool collapsed, PreferenceStore& defaults);

// True when the legacy keys were consumed (written, or the day already had a thought) and
// removed. Every false answer leaves both keys for the next start.
bool migrateLegacyMorningClear(ThoughtsRepository& to, PreferenceStore& defaults, const QDateTime& now);

} // namespace DayPlanSelfReminderPreference
