#include "app/timeline/DetachedTimeBlockEvidenceProjectionRequest.h"

#include "timeline/evidence/TaskCancelledError.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

DetachedTimeBlockEvidenceProjectionRequest::Event DetachedTimeBlockEvidenceProjectionRequest::Event::of(
    const CapturedActivityEvent& e)
{
    return { e.id, e.eventType, e.startedAt, e.endedAt, e.appName, e.bundleId, e.windowTitle, e.url, e.browserTitle,
        e.idleSeconds, e.metadata };
}

CapturedActivityEvent DetachedTimeBlockEvidenceProjectionRequest::Event::captured() const
{
    CapturedActivityEvent e;
    e.id = id;
    e.eventType = eventType;
    e.startedAt = startedAt;
    e.endedAt = endedAt;
    e.appName = appName;
    e.bundleId = bundleID;
    e.windowTitle = windowTitle;
    e.url = url;
    e.browserTitle = browserTitle;
    e.idleSeconds = idleSeconds;
    e.metadata = metadata;
    return e;
}

DetachedTimeBlockEvidenceProjectionRequest::ProjectTheme DetachedTimeBlockEvidenceProjectionRequest::ProjectTheme::of(
    const Theme& t)
{
    return { t.id, t.name, t.colorToken, t.isArchived };
}

Theme DetachedTimeBlockEvidenceProjectionRequest::ProjectTheme::theme() const { return { id, name, colorToken, isArchived }; }

TimeBlockEvidenceProjection DetachedTimeBlockEvidenceProjectionRequest::run(std::stop_token stop) const
{
    const auto check = [&stop] {
        if (stop.stop_requested())
            throw TaskCancelledError();
    };
    check();
    std::vector<CapturedActivityEvent> captured;
    captured.reserve(events.size());
    for (const Event& e : events) {
        check();
        captured.push_back(e.captured());
    }
    std::vector<Theme> projects;
    for (const ProjectTheme& t : themes) {
        check();
        projects.push_back(t.theme());
    }
    if (!recognizer)
        return TimeBlockEvidenceProjection::empty();
    return TimeBlockEvidenceProjector::projectCancellable(
        blockStartAt, blockEndAt, captured, projects, *recognizer, now, stop);
}
