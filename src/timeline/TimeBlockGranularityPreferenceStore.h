#pragma once

#include "timeline/TimeBlockGranularityProfile.h"

#include <QSettings>

// Keeps the chosen profile in the user settings under "pallamo.time-block.granularity".
// Anything unreadable reads as more-continuous and stays stored until the user picks again.
class TimeBlockGranularityPreferenceStore {
public:
    static constexpr const char* key = "pallamo.time-block.granularity";

    // The settings must outlive the store.
    explicit TimeBlockGranularityPreferenceStore(QSettings& userDefaults);

    TimeBlockGranularityProfile read() const;
    void write(TimeBlockGranularityProfile profile);

private:
    QSettings* m_userDefaults;
};
