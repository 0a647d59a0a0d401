#pragma once

#include <QString>
#include <QUuid>

#include <vector>

// The source the user left the daily handoff screen to look at.
struct DailyHandoffSourceState {
    enum class Phase { overlay, fullZedeRivi };

    QString selectionID;
    QString sourceLabel;
    QString sourceText;
    QString cueKind;
    std::vector<QUuid> sourceBlockIDs;
    QString localDateKey;
    Phase phase = Phase::overlay;
    bool didFocusFullZedeRivi = false;

    friend bool operator==(const DailyHandoffSourceState&, const DailyHandoffSourceState&) = default;
};
