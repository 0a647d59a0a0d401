#include "core/ProjectColorAllocation.h"

#include <algorithm>
#include <set>

namespace ProjectColorAllocation {

namespace {

template <typename Container>
bool contains(const Container& container, ThemeColorToken token)
{
    return std::find(container.begin(), container.end(), token) != container.end();
}

} // namespace

ThemeColorToken suggestedColor(const std::vector<ThemeColorToken>& existing)
{
    ThemeColorToken best = palette.front();
    auto bestCount = std::count(existing.begin(), existing.end(), best);
    for (const ThemeColorToken token : palette) {
        const auto count = std::count(existing.begin(), existing.end(), token);
        if (count < bestCount) {
            best = token;
            bestCount = count;
        }
    }
    return best;
}

std::int64_t occurrenceCount(ThemeColorToken token, const std::vector<ProjectColorCandidate>& candidates)
{
    return std::count_if(candidates.begin(), candidates.end(),
        [token](const ProjectColorCandidate& c) { return c.isCategorical && c.colorToken == token; });
}

std::map<QUuid, ThemeColorToken> stableAssignments(const std::vector<ProjectColorCandidate>& candidates)
{
    std::vector<ProjectColorCandidate> unique;
    std::set<QUuid> seen;
    for (const ProjectColorCandidate& candidate : candidates) {
        if (seen.insert(candidate.id).second)
            unique.push_back(candidate);
    }

    std::map<QUuid, ThemeColorToken> result;
    std::vector<ThemeColorToken> used;
    const auto use = [&used](ThemeColorToken token) {
        if (!contains(used, token))
            used.push_back(token);
    };

    for (const ProjectColorCandidate& candidate : unique) {
        if (candidate.isCategorical && occurrenceCount(candidate.colorToken, unique) == 1) {
            result[candidate.id] = candidate.colorToken;
            use(candidate.colorToken);
        }
    }

    std::size_t fallback = 0;
    for (const ProjectColorCandidate& candidate : unique) {
        if (!candidate.isCategorical || occurrenceCount(candidate.colorToken, unique) < 2)
            continue;
        ThemeColorToken chosen = candidate.colorToken;
        if (contains(used, chosen)) {
            const auto free = std::find_if(
                palette.begin(), palette.end(), [&used](ThemeColorToken token) { return !contains(used, token); });
            if (free != palette.end()) {
                chosen = *free;
            } else {
                chosen = palette[fallback % palette.size()];
                ++fallback;
            }
        }
        result[candidate.id] = chosen;
        use(chosen);
    }

    for (const ProjectColorCandidate& candidate : unique) {
        if (!candidate.isCategorical)
            result[candidate.id] = ThemeColorToken::unconfirmed;
    }
    return result;
}

} // namespace ProjectColorAllocation
