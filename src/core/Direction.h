#pragma once

#include "core/DirectionExpectation.h"
#include "core/Json.h"
#include "core/Theme.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <vector>

// What sort of area a direction is.
enum class DirectionKind { invest, boundary, life, pending };

template <>
struct Json::EnumNames<DirectionKind> {
    static constexpr std::array entries {
        std::pair { DirectionKind::invest, "invest" },
        std::pair { DirectionKind::boundary, "boundary" },
        std::pair { DirectionKind::life, "life" },
        std::pair { DirectionKind::pending, "pending" },
    };
};

// A long-term area of the user's time. Stored as a project with the same identifier.
struct Direction {
    QUuid id;
    QString name;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    DirectionKind kind = DirectionKind::pending;
    QString desc;
    std::optional<DirectionExpectation> expectation;
    std::vector<QUuid> labelIds; // direction labels that count towards it, in order
    std::int64_t actualMinutesToday = 0;
    std::int64_t actualMinutesWeek = 0;
    std::int64_t pendingCount = 0; // blocks still waiting for review under it

    friend bool operator==(const Direction&, const Direction&) = default;

    QJsonObject toJson() const;
    static Direction fromJson(const Json::Reader& r);
};
