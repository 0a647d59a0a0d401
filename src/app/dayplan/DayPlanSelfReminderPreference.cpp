#include "app/dayplan/DayPlanSelfReminderPreference.h"

#include "app/preferences/PreferenceStore.h"
#include "core/planning/MorningThought.h"
#include "core/planning/ThoughtsRepository.h"

#include <QRegularExpression>

namespace DayPlanSelfReminderPreference {

QString dailyReminder(const PreferenceStore& defaults) { return defaults.stringValue(reminderKey).value_or(QString()); }

void saveDailyReminder(const QString& text, PreferenceStore& defaults)
{
    if (text.isEmpty())
        defaults.remove(reminderKey);
    else
        defaults.setValue(reminderKey, PreferenceValue(text));
}

bool isCollapsed(const PreferenceStore& defaults) { return defaults.boolValue(collapsedKey).value_or(false); }

void setCollapsed(bool collapsed, PreferenceStore& defaults) { defaults.setValue(collapsedKey, PreferenceValue(collapsed)); }

bool migrateLegacyMorningClear(ThoughtsRepository& to, PreferenceStore& defaults, const QDateTime& now)
{
    const auto day = defaults.stringValue(legacyDayKey);
    if (!day)
        return false;
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!form.match(*day).hasMatch())
        return false;
    const auto text = defaults.stringValue(legacyTextKey);
    if (!text)
        return false;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return false;
    try {
        if (!to.loadMorningThought(*day))
            to.saveMorningThought(MorningThought { *day, trimmed, now });
    } catch (...) {
        return false; // silent: the keys stay for the next start
    }
    defaults.remove(legacyTextKey);
    defaults.remove(legacyDayKey);
    return true;
}

} // namespace DayPlanSelfReminderPreference
