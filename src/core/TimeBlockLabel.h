#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

#include <array>
#include <optional>

// What kind of work a block was. The stored value ("Coding", "Break", ...) is also the
// English text the label is shown under; the online services get the transport key.
enum class TimeBlockLabel {
    coding,
    design,
    research,
    writing,
    planning,
    communication,
    meeting,
    admin,
    marketing,
    entertainment,
    personal,
    breakTime,
    unclear,
};

template <>
struct Json::EnumNames<TimeBlockLabel> {
    static constexpr std::array entries {
        std::pair { TimeBlockLabel::coding, "Coding" },
        std::pair { TimeBlockLabel::design, "Design" },
        std::pair { TimeBlockLabel::research, "Research" },
        std::pair { TimeBlockLabel::writing, "Writing" },
        std::pair { TimeBlockLabel::planning, "Planning" },
        std::pair { TimeBlockLabel::communication, "Communication" },
        std::pair { TimeBlockLabel::meeting, "Meeting" },
        std::pair { TimeBlockLabel::admin, "Admin" },
        std::pair { TimeBlockLabel::marketing, "Marketing" },
        std::pair { TimeBlockLabel::entertainment, "Entertainment" },
        std::pair { TimeBlockLabel::personal, "Personal" },
        std::pair { TimeBlockLabel::breakTime, "Break" },
        std::pair { TimeBlockLabel::unclear, "Unclear" },
    };
};

// The labels a user may pick, in case order; breakTime and unclear only come from old data.
inline constexpr std::array<TimeBlockLabel, 11> selectableTimeBlockLabels {
    TimeBlockLabel::coding,
    TimeBlockLabel::design,
    TimeBlockLabel::research,
    TimeBlockLabel::writing,
    TimeBlockLabel::planning,
    TimeBlockLabel::communication,
    TimeBlockLabel::meeting,
    TimeBlockLabel::admin,
    TimeBlockLabel::marketing,
    TimeBlockLabel::entertainment,
    TimeBlockLabel::personal,
};

// Key under which the online services receive the label (the case name).
QString transportKey(TimeBlockLabel label);
// Name and one-line description of the label as a system direction label.
QString directionDisplayName(TimeBlockLabel label);
QString directionDescription(TimeBlockLabel label);
// Fixed identifier of the system direction label standing for this label
// ("DA000000-0000-0000-0000-" + the label's number as "%012d"); none for breakTime and unclear.
std::optional<QUuid> stableDirectionLabelID(TimeBlockLabel label);
