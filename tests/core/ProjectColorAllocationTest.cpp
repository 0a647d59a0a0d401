#include "core/ProjectColorAllocation.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using T = ThemeColorToken;
using ProjectColorAllocation::stableAssignments;
using ProjectColorAllocation::suggestedColor;

struct SuggestionCase {
    const char* name;
    std::vector<T> existing;
    T expected;
};

TEST(ProjectColorAllocation, SuggestsTheLeastUsedPaletteEntry)
{
    const SuggestionCase table[] = {
        { "empty", {}, T::focus },
        { "focus taken", { T::focus }, T::research },
        { "duplicates count", { T::focus, T::focus, T::research }, T::communication },
        { "all once", { T::focus, T::research, T::communication, T::deviate, T::rest, T::orange, T::plum, T::lime },
            T::focus },
        { "unconfirmed counts for nothing", { T::unconfirmed, T::unconfirmed }, T::focus },
        { "palette order, not token order", { T::focus, T::research, T::communication }, T::deviate },
        { "least used wins over earlier", { T::focus, T::focus, T::research, T::research, T::communication,
                                              T::communication, T::deviate, T::rest, T::orange, T::plum, T::lime },
            T::deviate },
    };
    for (const SuggestionCase& c : table)
        EXPECT_EQ(suggestedColor(c.existing), c.expected) << c.name;
}

// Projects named by one letter, so tables read like the rule's examples.
QUuid project(char letter)
{
    return QUuid(QStringLiteral("00000000-0000-4000-8000-0000000000%1").arg(static_cast<int>(letter), 2, 16, QChar(u'0')));
}

ProjectColorCandidate categorical(char letter, T token)
{
    return { project(letter), token, true };
}

std::map<QUuid, T> expect(std::initializer_list<std::pair<char, T>> entries)
{
    std::map<QUuid, T> result;
    for (const auto& [letter, token] : entries)
        result[project(letter)] = token;
    return result;
}

TEST(ProjectColorAllocation, EmptyInputGivesEmptyMap)
{
    EXPECT_TRUE(stableAssignments({}).empty());
}

TEST(ProjectColorAllocation, LaterGroupMembersMoveToFreeEntries)
{
    // C's own token was taken by B before C's turn, so C moves on too.
    EXPECT_EQ(stableAssignments({ categorical('A', T::focus), categorical('B', T::focus),
                  categorical('C', T::research), categorical('D', T::research) }),
        expect({ { 'A', T::focus }, { 'B', T::research }, { 'C', T::communication }, { 'D', T::deviate } }));
}

TEST(ProjectColorAllocation, SoleHoldersAreSettledFirst)
{
    EXPECT_EQ(stableAssignments({ categorical('A', T::focus), categorical('B', T::lime), categorical('C', T::lime) }),
        expect({ { 'A', T::focus }, { 'B', T::lime }, { 'C', T::research } }));
    // A sole holder later in the list still keeps its token ahead of an earlier group.
    EXPECT_EQ(stableAssignments({ categorical('A', T::lime), categorical('B', T::lime), categorical('C', T::focus) }),
        expect({ { 'A', T::lime }, { 'B', T::research }, { 'C', T::focus } }));
}

TEST(ProjectColorAllocation, FullPaletteCyclesFromTheStart)
{
    std::vector<ProjectColorCandidate> candidates;
    for (char letter = 'A'; letter <= 'J'; ++letter)
        candidates.push_back(categorical(letter, T::lime));
    EXPECT_EQ(stableAssignments(candidates),
        expect({ { 'A', T::lime }, { 'B', T::focus }, { 'C', T::research }, { 'D', T::communication },
            { 'E', T::deviate }, { 'F', T::rest }, { 'G', T::orange }, { 'H', T::plum }, { 'I', T::focus },
            { 'J', T::research } }));
}

TEST(ProjectColorAllocation, UnconfirmedIsKeptBySoleHolderAndSplitOtherwise)
{
    EXPECT_EQ(stableAssignments({ categorical('A', T::unconfirmed) }), expect({ { 'A', T::unconfirmed } }));
    EXPECT_EQ(stableAssignments({ categorical('A', T::unconfirmed), categorical('B', T::unconfirmed) }),
        expect({ { 'A', T::unconfirmed }, { 'B', T::focus } }));
}

TEST(ProjectColorAllocation, NonCategoricalGetsUnconfirmedAndDoesNotCount)
{
    EXPECT_EQ(stableAssignments({ categorical('A', T::plum), { project('B'), T::plum, false } }),
        expect({ { 'A', T::plum }, { 'B', T::unconfirmed } }));
}

TEST(ProjectColorAllocation, FirstOccurrenceOfAnIdentifierDecides)
{
    // The repeated A neither counts towards focus nor replaces A's first entry.
    EXPECT_EQ(stableAssignments({ categorical('A', T::focus), categorical('B', T::research),
                  { project('A'), T::research, false }, categorical('A', T::research) }),
        expect({ { 'A', T::focus }, { 'B', T::research } }));
}

TEST(ProjectColorAllocation, OrderDecidesWhoKeepsTheSharedToken)
{
    const std::vector<ProjectColorCandidate> forward { categorical('A', T::rest), categorical('B', T::rest) };
    const std::vector<ProjectColorCandidate> backward { categorical('B', T::rest), categorical('A', T::rest) };
    EXPECT_EQ(stableAssignments(forward), stableAssignments(forward));
    EXPECT_EQ(stableAssignments(forward), expect({ { 'A', T::rest }, { 'B', T::focus } }));
    EXPECT_EQ(stableAssignments(backward), expect({ { 'B', T::rest }, { 'A', T::focus } }));
}

} // namespace
