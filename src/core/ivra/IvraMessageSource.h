#pragma once

#include "core/Json.h"

#include <QString>

// What kind of local record an answer cites, and the form of its key: a UUID text for
// blocks, todos and projects, a day key for a review, a week key for weekly feedback, a
// surface anchor's name for a surface.
enum class IvraSourceKind { timeBlock, todo, project, dailyReview, weeklyFeedback, surface, userMessage };

template <>
struct Json::EnumNames<IvraSourceKind> {
    static constexpr std::array entries { std::pair { IvraSourceKind::timeBlock, "timeBlock" },
        std::pair { IvraSourceKind::todo, "todo" }, std::pair { IvraSourceKind::project, "project" },
        std::pair { IvraSourceKind::dailyReview, "dailyReview" },
        std::pair { IvraSourceKind::weeklyFeedback, "weeklyFeedback" },
        std::pair { IvraSourceKind::surface, "surface" }, std::pair { IvraSourceKind::userMessage, "userMessage" } };
};

// One local source an answer cites.
struct IvraMessageSource {
    IvraSourceKind kind = IvraSourceKind::timeBlock;
    QString key;

    friend bool operator==(const IvraMessageSource&, const IvraMessageSource&) = default;
};
