#pragma once

#include "core/Json.h"
#include "core/TimeBlockLabel.h"

#include <QString>
#include <QUuid>

#include <optional>

// An activity label as the directions page and the focus and break features see it.
// The defaults apply when building one in code; JSON requires every key but systemLabel.
struct DirectionLabel {
    QUuid id;
    QString name;
    QString desc;
    bool isArchived = false;
    bool isFocusEligible = false; // counts towards automatic focus inference
    bool isBreakDetectionEligible = false; // counts as work for automatic break detection
    std::optional<TimeBlockLabel> systemLabel;

    // A system label that may be offered: it resolves to a selectable activity label (by
    // `systemLabel`, else by its fixed identifier) and carries exactly that label's fixed
    // identifier. A copy under another identifier, or an old Break/Unclear label, does not.
    bool isSelectableSystemLabel() const;

    friend bool operator==(const DirectionLabel&, const DirectionLabel&) = default;

    QJsonObject toJson() const;
    static DirectionLabel fromJson(const Json::Reader& r);
};
