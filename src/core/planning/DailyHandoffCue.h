#pragma once

#include "core/Json.h"
#include "core/planning/DateInterval.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// The rules of the handoff cues, in the order they run.
enum class DailyHandoffCueKind { uncertainty, intentContact, projectConcentration, continuousStretch, timeOfDayShape };

template <>
struct Json::EnumNames<DailyHandoffCueKind> {
    static constexpr std::array entries { std::pair { DailyHandoffCueKind::uncertainty, "uncertainty" },
        std::pair { DailyHandoffCueKind::intentContact, "intentContact" },
        std::pair { DailyHandoffCueKind::projectConcentration, "projectConcentration" },
        std::pair { DailyHandoffCueKind::continuousStretch, "continuousStretch" },
        std::pair { DailyHandoffCueKind::timeOfDayShape, "timeOfDayShape" } };
};

// One factual sentence about how a day's recorded time went, with the blocks it rests on.
// Lives in memory inside the close draft; no stored form.
struct DailyHandoffCue {
    DailyHandoffCueKind kind = DailyHandoffCueKind::uncertainty;
    QString text;
    std::vector<QUuid> sourceBlockIDs;
    // Earliest clipped start to latest clipped end of the source blocks (both included).
    std::optional<DateInterval> sourceRange;
    bool isUncertainty = false;

    // A result never holds two cues of one kind.
    QString id() const { return Json::enumName(kind); }

    friend bool operator==(const DailyHandoffCue&, const DailyHandoffCue&) = default;
};
