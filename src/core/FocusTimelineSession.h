#pragma once

#include "core/FocusSession.h"
#include "core/FocusSessionSource.h"
#include "core/InferredFocusSession.h"

#include <QDateTime>
#include <QUuid>

#include <optional>
#include <variant>

// A manual or an inferred focus session under one identity. The kind is part of equality:
// a manual and an inferred session are never equal, even with the same identifier.
class FocusTimelineSession {
public:
    FocusTimelineSession(FocusSession session)
        : m_payload(std::move(session))
    {
    }
    FocusTimelineSession(InferredFocusSession session)
        : m_payload(std::move(session))
    {
    }

    static FocusTimelineSession manual(FocusSession session) { return { std::move(session) }; }
    static FocusTimelineSession inferred(InferredFocusSession session) { return { std::move(session) }; }

    FocusSessionSource source() const
    {
        return std::holds_alternative<FocusSession>(m_payload) ? FocusSessionSource::manual
                                                                : FocusSessionSource::inferred;
    }
    // The payload's identifier.
    QUuid id() const;
    QDateTime startedAt() const;
    // Absent only for a manual session that still runs or is paused.
    std::optional<QDateTime> endedAt() const;

    // The payload of the matching kind, or null.
    const FocusSession* manualSession() const { return std::get_if<FocusSession>(&m_payload); }
    const InferredFocusSession* inferredSession() const { return std::get_if<InferredFocusSession>(&m_payload); }

    friend bool operator==(const FocusTimelineSession&, const FocusTimelineSession&) = default;

private:
    std::variant<FocusSession, InferredFocusSession> m_payload;
};
