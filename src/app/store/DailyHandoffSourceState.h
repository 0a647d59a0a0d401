#pragma once

#include "core/planning/DailyHandoffCue.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The source the user left the daily handoff screen to look at.
struct DailyHandoffSourceState {
    enum class Phase { overlay, fullZedeRivi };

    QString selectionID;
    QString sourceLabel;
    QString sourceText;
    std::optional<DailyHandoffCueKind> cueKind; // none for a report statement
    std::vector<QUuid> sourceBlockIDs;
    QString localDateKey;
    Phase phase = Phase::overlay;
    bool didFocusFullZedeRivi = false;

    friend bool operator==(const DailyHandoffSourceState&, const DailyHandoffSourceState&) = default;
};
