#include "core/recognition/EventLabelBoundaryReplayRow.h"

QJsonObject EventLabelBoundaryDistributionReplay::toJson() const
{
    return Json::Writer().set("belief", belief).set("coverage", coverage);
}

EventLabelBoundaryDistributionReplay EventLabelBoundaryDistributionReplay::fromJson(const Json::Reader& r)
{
    return { r.required<EventLabelBelief>("belief"), r.required<double>("coverage") };
}

QJsonObject EventLabelBoundaryReplayRow::toJson() const
{
    return Json::Writer()
        .set("at", at)
        .set("localBefore", localBefore)
        .set("localAfter", localAfter)
        .set("sustainedBefore", sustainedBefore)
        .set("sustainedAfter", sustainedAfter)
        .set("localScore", localScore)
        .set("sustainedScore", sustainedScore)
        .set("contextCoverageBefore", contextCoverageBefore)
        .set("contextCoverageAfter", contextCoverageAfter)
        .set("contextScore", contextScore)
        .set("objectiveActivityCoverageBefore", objectiveActivityCoverageBefore)
        .set("objectiveActivityCoverageAfter", objectiveActivityCoverageAfter)
        .set("objectiveActivityScore", objectiveActivityScore)
        .set("decision", decision)
        .set("reason", reason);
}

EventLabelBoundaryReplayRow EventLabelBoundaryReplayRow::fromJson(const Json::Reader& r)
{
    using D = EventLabelBoundaryDistributionReplay;
    return { r.required<QDateTime>("at"), r.required<D>("localBefore"), r.required<D>("localAfter"),
        r.optional<D>("sustainedBefore"), r.optional<D>("sustainedAfter"), r.required<double>("localScore"),
        r.optional<double>("sustainedScore"), r.required<double>("contextCoverageBefore"),
        r.required<double>("contextCoverageAfter"), r.optional<double>("contextScore"),
        r.required<double>("objectiveActivityCoverageBefore"),
        r.required<double>("objectiveActivityCoverageAfter"), r.optional<double>("objectiveActivityScore"),
        r.required<EventLabelBoundaryReplayDecision>("decision"),
        r.required<EventLabelBoundaryReplayReason>("reason") };
}

QJsonObject EventLabelGapReplayRow::toJson() const
{
    return Json::Writer()
        .set("startAt", startAt)
        .set("endAt", endAt)
        .set("decision", decision)
        .set("reason", reason);
}

EventLabelGapReplayRow EventLabelGapReplayRow::fromJson(const Json::Reader& r)
{
    return { r.required<QDateTime>("startAt"), r.required<QDateTime>("endAt"),
        r.required<EventLabelBoundaryReplayDecision>("decision"),
        r.required<EventLabelBoundaryReplayReason>("reason") };
}
