#pragma once

#include "core/Direction.h"
#include "core/DirectionLabel.h"
#include "core/Json.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// The tabs of the directions page. "Label" is English on purpose.
enum class DirectionSegment { overview, directions, labels };

template <>
struct Json::EnumNames<DirectionSegment> {
    static constexpr std::array entries {
        std::pair { DirectionSegment::overview, "概览" },
        std::pair { DirectionSegment::directions, "方向" },
        std::pair { DirectionSegment::labels, "Label" },
    };
};

// The directions page state the store holds. It has no equality of its own: compare its
// parts.
struct DirectionViewState {
    DirectionSegment segment = DirectionSegment::overview;
    std::vector<Direction> directions; // display order
    std::vector<DirectionLabel> labels; // display order
    std::optional<QUuid> selectedDirectionId;
    std::int64_t pendingBlockCount = 0; // blocks still waiting for review

    QJsonObject toJson() const;
    static DirectionViewState fromJson(const Json::Reader& r);
};
