#include "core/notch/NotchSurfaceState.h"

#include <gtest/gtest.h>

namespace {

using K = NotchSurfaceState::Kind;
const QUuid sessionA = QUuid::fromString(QStringLiteral("{0a000000-0000-0000-0000-000000000001}"));
const QUuid sessionB = QUuid::fromString(QStringLiteral("{0b000000-0000-0000-0000-000000000002}"));
const QUuid reminder = QUuid::fromString(QStringLiteral("{0c000000-0000-0000-0000-000000000003}"));
const QUuid idleBlock = QUuid::fromString(QStringLiteral("{0d000000-0000-0000-0000-000000000004}"));

struct ResolveCase {
    const char* name;
    NotchSurfaceState::Inputs in;
    K expected;
};

NotchSurfaceState::Inputs focus(FocusPhase phase)
{
    NotchSurfaceState::Inputs in;
    in.focusPhase = phase;
    if (phase == FocusPhase::active || phase == FocusPhase::paused)
        in.activeFocusSessionId = sessionA;
    return in;
}

template <typename F> NotchSurfaceState::Inputs with(NotchSurfaceState::Inputs in, F change)
{
    change(in);
    return in;
}

} // namespace

TEST(NotchSurfaceStateTest, ThePriorityTableDecides)
{
    const std::vector<ResolveCase> cases {
        { "codex wins over an active session with a reminder",
            with(focus(FocusPhase::active), [](auto& in) {
                in.codexCompletionID = QStringLiteral("thread:turn:stop");
                in.focusAttentionReminderId = reminder;
            }),
            K::codexCompletion },
        { "reminder wins over a matching receipt",
            with(focus(FocusPhase::active), [](auto& in) {
                in.focusAttentionReminderId = reminder;
                in.receiptSessionId = sessionA;
            }),
            K::focusAttentionReminder },
        { "paused with a reminder and a receipt shows the receipt",
            with(focus(FocusPhase::paused), [](auto& in) {
                in.focusAttentionReminderId = reminder;
                in.receiptSessionId = sessionA;
            }),
            K::focusStartReceipt },
        { "paused with a reminder only is paused",
            with(focus(FocusPhase::paused), [](auto& in) { in.focusAttentionReminderId = reminder; }), K::focusPaused },
        { "a receipt of another session is ignored",
            with(focus(FocusPhase::active), [](auto& in) { in.receiptSessionId = sessionB; }), K::focusActive },
        { "a receipt in ready is ignored", with(focus(FocusPhase::ready), [](auto& in) { in.receiptSessionId = sessionA; }),
            K::recording },
        { "a receipt in ended without a completion is ignored",
            with(focus(FocusPhase::ended), [](auto& in) { in.receiptSessionId = sessionA; }), K::recording },
        { "ended with a break shows the break",
            with(focus(FocusPhase::ended), [](auto& in) {
                in.manualBreakActive = true;
                in.completedFocusSessionId = sessionA;
            }),
            K::manualBreak },
        { "ended with a completion shows the review",
            with(focus(FocusPhase::ended), [](auto& in) { in.completedFocusSessionId = sessionA; }), K::focusEnded },
        { "ended without a completion falls through to the question",
            with(focus(FocusPhase::ended), [](auto& in) { in.question = NotchQuestion { idleBlock }; }), K::question },
        { "ready and tracking paused", with(focus(FocusPhase::ready), [](auto& in) { in.isTrackingPaused = true; }),
            K::trackingPaused },
        { "a question wins over paused tracking",
            with(focus(FocusPhase::ready), [](auto& in) {
                in.isTrackingPaused = true;
                in.question = NotchQuestion { idleBlock };
            }),
            K::question },
        { "focus off hides an active session", with(focus(FocusPhase::active), [](auto& in) { in.showsFocus = false; }),
            K::recording },
        { "focus off still shows a break",
            with(focus(FocusPhase::active), [](auto& in) {
                in.showsFocus = false;
                in.manualBreakActive = true;
            }),
            K::manualBreak },
        { "focus off ignores a completion",
            with(focus(FocusPhase::ended), [](auto& in) {
                in.showsFocus = false;
                in.completedFocusSessionId = sessionA;
                in.isTrackingPaused = true;
            }),
            K::trackingPaused },
    };
    for (const ResolveCase& c : cases)
        EXPECT_EQ(NotchSurfaceState::resolve(c.in).kind, c.expected) << c.name;
}

TEST(NotchSurfaceStateTest, CarriedValuesTakePartInEquality)
{
    const NotchSurfaceState receipt = NotchSurfaceState::resolve(
        with(focus(FocusPhase::active), [](auto& in) { in.receiptSessionId = sessionA; }));
    EXPECT_EQ(receipt.id, sessionA);
    NotchSurfaceState other = receipt;
    other.id = sessionB;
    EXPECT_NE(receipt, other);
    const NotchSurfaceState question = NotchSurfaceState::resolve(
        with(focus(FocusPhase::ready), [](auto& in) { in.question = NotchQuestion { idleBlock }; }));
    ASSERT_TRUE(question.question);
    EXPECT_EQ(question.question->idleBlockID, idleBlock);
}

TEST(NotchSurfaceStateTest, PresentationFollowsStateHoverAndTheReminderFlag)
{
    using P = NotchPresentationMode;
    struct Case {
        K kind;
        bool expanded;
        bool hovering;
        P expected;
    };
    const std::vector<Case> cases {
        { K::recording, false, true, P::hoverExpanded },
        { K::recording, false, false, P::compact },
        { K::trackingPaused, false, true, P::hoverExpanded },
        { K::focusPaused, false, false, P::compact },
        { K::codexCompletion, false, false, P::compact },
        { K::codexCompletion, false, true, P::hoverExpanded },
        { K::codexCompletion, true, false, P::pinned },
        { K::question, false, false, P::pinned },
        { K::focusStartReceipt, false, true, P::pinned },
        { K::focusAttentionReminder, false, false, P::pinned },
        { K::focusEnded, false, false, P::pinned },
    };
    for (const Case& c : cases)
        EXPECT_EQ(NotchStateRules::resolvedPresentation(NotchSurfaceState::of(c.kind), c.expanded, c.hovering),
            c.expected)
            << int(c.kind);
}

TEST(NotchSurfaceStateTest, HeaderDestinationsFollowTheState)
{
    using D = NotchStateRules::HeaderDestination;
    EXPECT_EQ(NotchStateRules::headerDestination(NotchSurfaceState::of(K::codexCompletion)), D::codexTask);
    for (K k : { K::question, K::recording, K::trackingPaused })
        EXPECT_EQ(NotchStateRules::headerDestination(NotchSurfaceState::of(k)), D::timeFlow);
    for (K k : { K::focusStartReceipt, K::focusAttentionReminder, K::focusEnded, K::focusActive, K::focusPaused,
             K::manualBreak })
        EXPECT_EQ(NotchStateRules::headerDestination(NotchSurfaceState::of(k)), D::focusPage);
    EXPECT_EQ(NotchStateRules::headerAccessibilityHint(D::focusPage), QStringLiteral("打开专注"));
}
