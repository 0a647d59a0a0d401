#pragma once

#include "core/Theme.h"

#include <QUuid>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

// One project as the stable assignment sees it. A project that is not categorical takes no
// part in the palette and is given `unconfirmed`.
struct ProjectColorCandidate {
    QUuid id;
    ThemeColorToken colorToken = ThemeColorToken::unconfirmed;
    bool isCategorical = true;

    friend bool operator==(const ProjectColorCandidate&, const ProjectColorCandidate&) = default;
};

// Chooses project colour tokens so that projects stay apart on the timeline.
namespace ProjectColorAllocation {

// The tokens handed out, in the order they are handed out. `deviate` comes before `rest`
// here, unlike the token's own order, and `unconfirmed` is not handed out.
inline constexpr std::array<ThemeColorToken, 8> palette {
    ThemeColorToken::focus,
    ThemeColorToken::research,
    ThemeColorToken::communication,
    ThemeColorToken::deviate,
    ThemeColorToken::rest,
    ThemeColorToken::orange,
    ThemeColorToken::plum,
    ThemeColorToken::lime,
};

// The palette token fewest of `existing` use (duplicates count); the earlier one on a tie.
ThemeColorToken suggestedColor(const std::vector<ThemeColorToken>& existing);

// One token per distinct project identifier (the first occurrence decides). A token held by
// one categorical project stays with it; of a group sharing a token the first keeps it when
// still free and the rest move to the first unused palette entries, cycling through the
// palette once every entry is used. Non-categorical projects get `unconfirmed`.
std::map<QUuid, ThemeColorToken> stableAssignments(const std::vector<ProjectColorCandidate>& candidates);

// How many categorical candidates hold `token`.
std::int64_t occurrenceCount(ThemeColorToken token, const std::vector<ProjectColorCandidate>& candidates);

} // namespace ProjectColorAllocation
