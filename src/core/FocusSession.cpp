#include "core/FocusSession.h"

#include "core/planning/PlanningText.h"

namespace {

// NaN fails the comparison too.
double nonNegativeSeconds(double seconds)
{
    return seconds >= 0 ? seconds : 0;
}

} // namespace

FocusSession::FocusSession(QUuid id, QDateTime startedAt, std::optional<QDateTime> endedAt, FocusScene scene,
    SoundMode sound, FocusDuration plannedDuration, std::optional<QDateTime> pausedAt,
    double accumulatedPausedDuration, bool isMuted, std::optional<QString> intention, std::optional<QUuid> projectID)
    : id(id)
    , startedAt(std::move(startedAt))
    , endedAt(std::move(endedAt))
    , scene(scene)
    , sound(sound)
    , plannedDuration(plannedDuration)
    , pausedAt(std::move(pausedAt))
    , accumulatedPausedDuration(nonNegativeSeconds(accumulatedPausedDuration))
    , isMuted(isMuted)
    , intention(normalizedIntention(intention))
    , projectID(projectID)
{
}

std::optional<QString> FocusSession::normalizedIntention(const std::optional<QString>& text)
{
    return PlanningText::trimmedOrNil(text);
}

QJsonObject FocusSession::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("startedAt", startedAt)
        .set("endedAt", endedAt)
        .set("scene", scene)
        .set("sound", sound)
        .set("plannedDuration", plannedDuration)
        .set("pausedAt", pausedAt)
        .set("accumulatedPausedDuration", accumulatedPausedDuration)
        .set("isMuted", isMuted)
        .set("intention", intention)
        .set("projectID", projectID);
}

FocusSession FocusSession::fromJson(const Json::Reader& r)
{
    // Braces keep the keys read, and so the first failure reported, in field order.
    return FocusSession { r.required<QUuid>("id"), r.required<QDateTime>("startedAt"),
        r.optional<QDateTime>("endedAt"), r.required<FocusScene>("scene"), r.required<SoundMode>("sound"),
        r.required<FocusDuration>("plannedDuration"), r.optional<QDateTime>("pausedAt"),
        r.value<double>("accumulatedPausedDuration", 0), r.value<bool>("isMuted", false),
        r.optional<QString>("intention"), r.optional<QUuid>("projectID") };
}
