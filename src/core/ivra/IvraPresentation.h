#pragma once

#include "core/ivra/IvraConversationProjection.h"
#include "core/ivra/IvraInvitationReceipt.h"
#include "core/ivra/IvraSurfaceContext.h"

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

// What one offered invitation is about.
struct IvraInvitationKind {
    enum class Case { pendingReview, pendingReviewCompletion, dailyReview, dailyReviewReportReady, weeklyFeedback, explicitResult };
    Case kindCase = Case::pendingReview;
    QString key; // the day key, or the week key for weekly feedback
    std::int64_t count = 0; // pending review only
    QUuid sessionID; // explicit result only
    QUuid turnID; // explicit result only

    friend bool operator==(const IvraInvitationKind&, const IvraInvitationKind&) = default;
};

struct IvraInvitation {
    IvraEventKey key;
    IvraInvitationKind kind;

    friend bool operator==(const IvraInvitation&, const IvraInvitation&) = default;
};

// What the window shows of the companion: an invitation, the conversation, nothing, or
// only the recall tab.
struct IvraPresentation {
    enum class Case { invitation, conversation, hidden, lurking };
    Case presentationCase = Case::hidden;
    std::optional<IvraInvitation> invitation;
    std::optional<IvraConversationProjection> conversation;

    static IvraPresentation hidden() { return {}; }
    static IvraPresentation lurking() { return { Case::lurking, std::nullopt, std::nullopt }; }
    static IvraPresentation of(IvraInvitation invitation) { return { Case::invitation, std::move(invitation), std::nullopt }; }
    static IvraPresentation of(IvraConversationProjection conversation)
    {
        return { Case::conversation, std::nullopt, std::move(conversation) };
    }

    friend bool operator==(const IvraPresentation&, const IvraPresentation&) = default;
};

struct IvraProjection {
    IvraSurfaceContext surface;
    IvraPresentation presentation;

    friend bool operator==(const IvraProjection&, const IvraProjection&) = default;
};
