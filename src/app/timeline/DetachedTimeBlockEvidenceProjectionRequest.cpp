#include "app/timeline/DetachedTimeBlockEvidenceProjectionRequest.h"

#include "core/BackgroundPool.h"
#include "timeline/evidence/TaskCancelledError.h"
#include "timeline/evidence/TimeBlockEvidenceProjector.h"

#include <QPointer>
#include <QThreadPool>

DetachedTimeBlockEvidenceProjectionRequest::Event DetachedTimeBlockEvidenceProjectionRequest::Event::of(
    const CapturedActivityEvent& e)
{
    return { e.id, e.eventType, e.startedAt, e.endedAt, e.appName, e.bundleId, e.windowTitle, e.url,
        e.browserTitle, e.idleSeconds, e.metadata };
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

DetachedTimeBlockEvidenceProjectionRequest::ProjectTheme
DetachedTimeBlockEvidenceProjectionRequest::ProjectTheme::of(const Theme& t)
{
    return { t.id, t.name, t.colorToken, t.isArchived };
}

Theme DetachedTimeBlockEvidenceProjectionRequest::ProjectTheme::theme() const
{
    return { id, name, colorToken, isArchived };
}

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
    TimeBlockEvidenceProjection projection = TimeBlockEvidenceProjector::projectCancellable(
        blockStartAt, blockEndAt, captured, projects, *recognizer, now, stop);
    if (signatureNow && *signatureNow != now && (!blockEndAt || *blockEndAt > *signatureNow))
        projection.projectAffinitySignature = TimeBlockEvidenceProjector::projectCancellable(
            blockStartAt, blockEndAt, captured, projects, *recognizer, *signatureNow, stop)
                                                  .projectAffinitySignature;
    return projection;
}

DetachedTimeBlockEvidenceProjectionRequest DetachedTimeBlockEvidenceProjectionRequest::of(const TimeBlock& block,
    const std::vector<CapturedActivityEvent>& dayEvents, const std::vector<Theme>& themes,
    std::shared_ptr<const EventLabelRecognizing> recognizer, const QDateTime& now, std::optional<QDateTime> signatureNow)
{
    DetachedTimeBlockEvidenceProjectionRequest request;
    request.blockStartAt = block.startAt;
    request.blockEndAt = block.endAt;
    const QDateTime end = block.endAt.value_or(now);
    for (const CapturedActivityEvent& e : dayEvents) {
        if (e.startedAt < end && e.endedAt.value_or(now) > block.startAt)
            request.events.push_back(Event::of(e));
    }
    for (const Theme& t : themes)
        request.themes.push_back(ProjectTheme::of(t));
    request.recognizer = std::move(recognizer);
    request.now = now;
    request.signatureNow = std::move(signatureNow);
    return request;
}

std::function<void()> DetachedTimeBlockEvidenceProjectionRequest::start(DetachedTimeBlockEvidenceProjectionRequest request,
    QObject* receiver, std::function<void(const TimeBlockEvidenceProjection&)> done)
{
    const auto stop = std::make_shared<std::stop_source>();
    QPointer<QObject> target(receiver);
    backgroundPool()->start([request = std::move(request), stop, done = std::move(done), target] {
        std::optional<TimeBlockEvidenceProjection> result;
        try {
            result = request.run(stop->get_token());
        } catch (...) {
            return; // cancelled: nothing to hand back
        }
        if (!target)
            return;
        QMetaObject::invokeMethod(
            target.data(),
            [stop, done, result = std::move(*result)] {
                if (!stop->stop_requested() && done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
    return [stop] { stop->request_stop(); };
}
