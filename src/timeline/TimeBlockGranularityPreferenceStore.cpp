#include "timeline/TimeBlockGranularityPreferenceStore.h"

TimeBlockGranularityPreferenceStore::TimeBlockGranularityPreferenceStore(QSettings& userDefaults)
    : m_userDefaults(&userDefaults)
{
}

TimeBlockGranularityProfile TimeBlockGranularityPreferenceStore::read() const
{
    const QVariant stored = m_userDefaults->value(QLatin1String(key));
    if (stored.typeId() == QMetaType::QString) {
        if (auto profile = Json::enumFromName<TimeBlockGranularityProfile>(stored.toString()))
            return *profile;
    }
    return TimeBlockGranularityProfile::moreContinuous;
}

void TimeBlockGranularityPreferenceStore::write(TimeBlockGranularityProfile profile)
{
    m_userDefaults->setValue(QLatin1String(key), Json::enumName(profile));
}
