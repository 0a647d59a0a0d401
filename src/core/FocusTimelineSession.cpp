#include "core/FocusTimelineSession.h"

QUuid FocusTimelineSession::id() const
{
    return std::visit([](const auto& session) { return session.id; }, m_payload);
}

QDateTime FocusTimelineSession::startedAt() const
{
    return std::visit([](const auto& session) { return session.startedAt; }, m_payload);
}

std::optional<QDateTime> FocusTimelineSession::endedAt() const
{
    return std::visit([](const auto& session) { return std::optional<QDateTime>(session.endedAt); }, m_payload);
}
