#pragma once

#include "core/Json.h"

#include <QString>
#include <QUuid>

// A project's colour, stored as a token; the UI maps each token to a design colour.
enum class ThemeColorToken {
    focus,
    research,
    communication,
    rest,
    deviate,
    orange,
    plum,
    lime,
    unconfirmed,
};

template <>
struct Json::EnumNames<ThemeColorToken> {
    static constexpr std::array entries {
        std::pair { ThemeColorToken::focus, "focus" },
        std::pair { ThemeColorToken::research, "research" },
        std::pair { ThemeColorToken::communication, "communication" },
        std::pair { ThemeColorToken::rest, "rest" },
        std::pair { ThemeColorToken::deviate, "deviate" },
        std::pair { ThemeColorToken::orange, "orange" },
        std::pair { ThemeColorToken::plum, "plum" },
        std::pair { ThemeColorToken::lime, "lime" },
        std::pair { ThemeColorToken::unconfirmed, "unconfirmed" },
    };
};

// A project as it travels with a block and a day. Identity in lists is `id`; equality is
// over all four fields.
struct Theme {
    QUuid id;
    QString name;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    bool isArchived = false;

    friend bool operator==(const Theme&, const Theme&) = default;

    QJsonObject toJson() const;
    static Theme fromJson(const Json::Reader& r);
};
