#include "platform/linux/wayland/WlrToplevelState.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Handle = WlrToplevelState::Handle;

// One batch of a handle's events as the compositor sends them, ending with `done`.
void describe(WlrToplevelState& state, Handle handle, const QString& title, const QString& appId,
    std::vector<std::uint32_t> states)
{
    state.setTitle(handle, title);
    state.setAppId(handle, appId);
    state.setStates(handle, states);
    state.commit(handle);
}

void activate(WlrToplevelState& state, Handle handle, bool active)
{
    const std::vector<std::uint32_t> states
        = active ? std::vector<std::uint32_t> { WlrToplevelState::activated } : std::vector<std::uint32_t> {};
    state.setStates(handle, states);
    state.commit(handle);
}

TEST(WlrToplevelStateTest, EventsChangeOnlyThePendingDescriptionUntilDone)
{
    WlrToplevelState state;
    state.add(1);
    state.setTitle(1, QStringLiteral("Inbox"));
    state.setAppId(1, QStringLiteral("org.example.Mail"));
    state.setStates(1, std::vector<std::uint32_t> { WlrToplevelState::activated });
    EXPECT_EQ(state.committed(1), std::nullopt) << "nothing committed before the first done";
    EXPECT_EQ(state.frontHandle(), std::nullopt);
    ASSERT_TRUE(state.pending(1));
    EXPECT_EQ(state.pending(1)->title, QStringLiteral("Inbox"));

    state.commit(1);
    ASSERT_TRUE(state.committed(1));
    EXPECT_EQ(*state.committed(1),
        (WlrToplevel {
            QStringLiteral("Inbox"), QStringLiteral("org.example.Mail"), false, false, true, false }));
    EXPECT_EQ(state.frontHandle(), Handle { 1 });

    // A title change waits for its done; until then the front window keeps the old title.
    state.setTitle(1, QStringLiteral("Draft"));
    EXPECT_EQ(state.committed(1)->title, QStringLiteral("Inbox"));
    state.commit(1);
    EXPECT_EQ(state.committed(1)->title, QStringLiteral("Draft"));
    EXPECT_EQ(state.committed(1)->appId, QStringLiteral("org.example.Mail")) << "unchanged fields carry over";
    EXPECT_TRUE(state.committed(1)->activated);
}

TEST(WlrToplevelStateTest, StateArraysSetEveryFlagAndIgnoreLaterValues)
{
    WlrToplevelState state;
    state.add(1);
    describe(state, 1, QStringLiteral("T"), QStringLiteral("a"),
        { WlrToplevelState::maximized, WlrToplevelState::fullscreen, 17, WlrToplevelState::activated });
    EXPECT_EQ(*state.committed(1),
        (WlrToplevel { QStringLiteral("T"), QStringLiteral("a"), true, false, true, true }));
    // A new array replaces the old one as a whole.
    describe(state, 1, QStringLiteral("T"), QStringLiteral("a"), { WlrToplevelState::minimized });
    EXPECT_EQ(*state.committed(1),
        (WlrToplevel { QStringLiteral("T"), QStringLiteral("a"), false, true, false, false }));
}

TEST(WlrToplevelStateTest, TheFrontWindowFollowsActivation)
{
    WlrToplevelState state;
    state.add(1);
    state.add(2);
    describe(state, 1, QStringLiteral("One"), QStringLiteral("one"), { WlrToplevelState::activated });
    describe(state, 2, QStringLiteral("Two"), QStringLiteral("two"), {});
    EXPECT_EQ(state.frontHandle(), Handle { 1 });
    const std::uint64_t first = state.frontActivation();
    EXPECT_NE(first, 0u);

    // A switch sends the newly activated handle's batch first: for a moment both claim
    // activation, and the one activated last is in front.
    activate(state, 2, true);
    EXPECT_EQ(state.frontHandle(), Handle { 2 });
    activate(state, 1, false);
    EXPECT_EQ(state.frontHandle(), Handle { 2 });
    const std::uint64_t second = state.frontActivation();
    EXPECT_NE(second, first);

    // A title change of the front window is no new activation.
    state.setTitle(2, QStringLiteral("Two, edited"));
    state.commit(2);
    EXPECT_EQ(state.frontActivation(), second);

    // Back to the first window: a new activation, even of a handle seen active before.
    activate(state, 1, true);
    activate(state, 2, false);
    EXPECT_EQ(state.frontHandle(), Handle { 1 });
    EXPECT_NE(state.frontActivation(), first);
    EXPECT_NE(state.frontActivation(), second);
}

TEST(WlrToplevelStateTest, AnEmptyWorkspaceLeavesNoFrontWindow)
{
    WlrToplevelState state;
    state.add(1);
    state.add(2);
    describe(state, 1, QStringLiteral("One"), QStringLiteral("one"), { WlrToplevelState::activated });
    describe(state, 2, QStringLiteral("Two"), QStringLiteral("two"), {});
    activate(state, 1, false);
    EXPECT_EQ(state.frontHandle(), std::nullopt) << "no stale window once none is activated";
    EXPECT_EQ(state.frontActivation(), 0u);
    EXPECT_EQ(state.size(), 2u);
}

TEST(WlrToplevelStateTest, AMinimizedWindowIsNeverInFront)
{
    WlrToplevelState state;
    state.add(1);
    describe(state, 1, QStringLiteral("One"), QStringLiteral("one"),
        { WlrToplevelState::activated, WlrToplevelState::minimized });
    EXPECT_EQ(state.frontHandle(), std::nullopt);
}

TEST(WlrToplevelStateTest, AClosedHandleLeavesAndUnknownHandlesAreIgnored)
{
    WlrToplevelState state;
    state.add(1);
    state.add(2);
    describe(state, 1, QStringLiteral("One"), QStringLiteral("one"), {});
    describe(state, 2, QStringLiteral("Two"), QStringLiteral("two"), { WlrToplevelState::activated });
    state.close(2);
    EXPECT_EQ(state.committed(2), std::nullopt);
    EXPECT_EQ(state.frontHandle(), std::nullopt) << "the closed front window is gone, and no other is active";

    // Events for a handle never announced, or after its close, change nothing.
    describe(state, 2, QStringLiteral("Ghost"), QStringLiteral("ghost"), { WlrToplevelState::activated });
    describe(state, 9, QStringLiteral("Ghost"), QStringLiteral("ghost"), { WlrToplevelState::activated });
    state.close(9);
    EXPECT_EQ(state.size(), 1u);
    EXPECT_EQ(state.frontHandle(), std::nullopt);

    // A key used again is a new window with nothing of the old one.
    state.add(2);
    EXPECT_EQ(state.committed(2), std::nullopt);
    EXPECT_EQ(state.pending(2), WlrToplevel {});
}

} // namespace
