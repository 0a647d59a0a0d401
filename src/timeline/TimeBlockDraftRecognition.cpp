#include "timeline/TimeBlockDraftRecognition.h"

#include "core/recognition/EventLabelAppCatalog.h"
#include "timeline/LabelDistribution.h"
#include "timeline/WorkContextAnchor.h"

#include <QHash>

#include <algorithm>

namespace TimeBlockDraftGenerator {

namespace {

// Local dates only move across midnight by the clock changes, never by more than a few
// hours; events this close to a midnight ask the calendar, the others need not.
constexpr qint64 midnightMarginMs = 6LL * 3600 * 1000;

// Whether a moment falls on the calendar day of `now`, asking the calendar only near the
// day's edges.
class CalendarDayTest {
public:
    CalendarDayTest(const QDateTime& now, const Calendar& calendar)
        : m_now(now)
        , m_calendar(calendar)
        , m_start(calendar.startOfDay(now))
        , m_end(calendar.startOfDay(calendar.addingDays(1, now)))
    {
    }

    bool contains(const QDateTime& moment) const
    {
        const qint64 ms = moment.toMSecsSinceEpoch();
        const qint64 start = m_start.toMSecsSinceEpoch();
        const qint64 end = m_end.toMSecsSinceEpoch();
        if (ms >= start + midnightMarginMs && ms < end - midnightMarginMs)
            return true;
        if (ms < start - midnightMarginMs || ms >= end + midnightMarginMs)
            return false;
        return m_calendar.isSameDay(moment, m_now);
    }

private:
    QDateTime m_now;
    const Calendar& m_calendar;
    QDateTime m_start;
    QDateTime m_end;
};

bool isVisible(const CapturedActivityEvent& event)
{
    if (!event.endedAt)
        return true;
    return event.startedAt.msecsTo(*event.endedAt) >= 5000;
}

} // namespace

std::vector<CapturedActivityEvent> userVisibleEvents(
    const std::vector<CapturedActivityEvent>& from, const QDateTime& /*now*/)
{
    std::vector<CapturedActivityEvent> kept;
    std::copy_if(from.begin(), from.end(), std::back_inserter(kept), isVisible);
    return kept;
}

std::vector<RecognizedEvent> recognizeEvents(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    const std::optional<ClosedDateRange>& evidenceRange, const QDateTime& now, const Calendar& calendar)
{
    // Work on pointers: the events are copied once, into the result.
    std::vector<const CapturedActivityEvent*> selected;
    selected.reserve(events.size());
    if (evidenceRange) {
        for (const CapturedActivityEvent& event : events) {
            if (event.startedAt < evidenceRange->upperBound && event.endedAt.value_or(now) > evidenceRange->lowerBound)
                selected.push_back(&event);
        }
    } else {
        const CalendarDayTest today(now, calendar);
        for (const CapturedActivityEvent& event : events) {
            if (today.contains(event.startedAt))
                selected.push_back(&event);
        }
    }
    std::stable_sort(selected.begin(), selected.end(),
        [](const CapturedActivityEvent* a, const CapturedActivityEvent* b) { return a->startedAt < b->startedAt; });
    std::erase_if(selected, [](const CapturedActivityEvent* e) { return !isVisible(*e); });

    struct Interval {
        const CapturedActivityEvent* event;
        QDateTime start;
        QDateTime end;
    };
    std::vector<Interval> kept;
    kept.reserve(selected.size());
    std::optional<QDateTime> runningEnd;
    for (const CapturedActivityEvent* event : selected) {
        const QDateTime rawStart = evidenceRange ? std::max(event->startedAt, evidenceRange->lowerBound) : event->startedAt;
        QDateTime rawEnd = std::min(event->endedAt.value_or(now), now);
        if (evidenceRange)
            rawEnd = std::min(rawEnd, evidenceRange->upperBound);
        QDateTime end = std::max(rawEnd, rawStart.addMSecs(1000));
        QDateTime start = rawStart;
        if (runningEnd) {
            if (!(end > *runningEnd))
                continue;
            start = std::max(rawStart, *runningEnd);
            end = std::max(end, start.addMSecs(1000));
        }
        kept.push_back({ event, start, end });
        runningEnd = runningEnd ? std::max(*runningEnd, end) : end;
    }

    std::vector<const CapturedActivityEvent*> toRecognize;
    toRecognize.reserve(kept.size());
    for (const Interval& interval : kept)
        toRecognize.push_back(interval.event);
    std::vector<EventLabelRecognition> recognitions = recognizer.recognizeAll(toRecognize, themes);

    std::vector<RecognizedEvent> result;
    result.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        result.push_back({ *kept[i].event, kept[i].start, kept[i].end, std::move(recognitions[i]) });
    return result;
}

std::optional<AppToolType> objectiveToolType(const CapturedActivityEvent& event)
{
    const AppToolType type = EventLabelAppCatalog::toolType(event.appName, event.bundleId);
    switch (type) {
    case AppToolType::timeAwareness:
    case AppToolType::system:
    case AppToolType::file:
    case AppToolType::unrecognized:
        return std::nullopt;
    default:
        return type;
    }
}

namespace {

// What the catalog says about an event's application.
struct ApplicationFacts {
    bool isTimeAwareness = false;
    std::optional<AppToolType> toolType;
};

ApplicationFacts applicationFacts(const CapturedActivityEvent& event)
{
    return { EventLabelAppCatalog::isTimeAwareness(event.appName, event.bundleId), objectiveToolType(event) };
}

// The texts of an event that its anchor and meeting evidence depend on. A separator that
// no captured text holds keeps "a" + "bc" apart from "ab" + "c"; absent and empty differ.
QString part(const std::optional<QString>& text)
{
    return text ? QLatin1Char('+') + *text : QStringLiteral("-");
}

QString applicationKey(const CapturedActivityEvent& event)
{
    return part(event.appName) + QChar(0x1F) + part(event.bundleId);
}

QString textKey(const CapturedActivityEvent& event)
{
    return applicationKey(event) + QChar(0x1F) + part(event.windowTitle) + QChar(0x1F) + part(event.browserTitle)
        + QChar(0x1F) + (event.url ? QLatin1Char('+') + event.url->toString() : QStringLiteral("-"));
}

ClassifiedEvent classify(const RecognizedEvent& event, const DisplayCorrectionProjection& corrections,
    const ApplicationFacts& facts, std::optional<QString> anchor, bool meeting)
{
    const EventLabelRecognitionCompatibility& view = event.recognition.compatibility;
    ClassifiedEvent classified;
    classified.event = event.event;
    classified.startAt = event.startAt;
    classified.endAt = event.endAt;
    classified.classification
        = { view.theme, corrections.title(view.title), view.label, view.confidence, view.isIdle };
    if (facts.isTimeAwareness) {
        classified.belief = EventLabelBelief::unresolved(event.recognition.belief.provenance);
        classified.excludesFromSemanticEvidence = true;
    } else {
        classified.belief = event.recognition.belief;
    }
    classified.systemFact = event.recognition.systemFact;
    classified.contextAnchor = std::move(anchor);
    classified.objectiveToolType = facts.toolType;
    classified.isMeetingEvidence = meeting;
    return classified;
}

} // namespace

ClassifiedEvent classifiedEvent(
    const RecognizedEvent& event, const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes)
{
    return classify(event, corrections, applicationFacts(event.event), workContextAnchor(event.event, themes),
        isMeetingEvidence(event.event));
}

std::vector<ClassifiedEvent> classifiedEvents(const std::vector<RecognizedEvent>& events,
    const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes)
{
    struct TextFacts {
        std::optional<QString> anchor;
        bool meeting = false;
    };
    QHash<QString, ApplicationFacts> applications;
    QHash<QString, TextFacts> texts;
    std::vector<ClassifiedEvent> result;
    result.reserve(events.size());
    for (const RecognizedEvent& event : events) {
        const QString appKey = applicationKey(event.event);
        auto app = applications.find(appKey);
        if (app == applications.end())
            app = applications.insert(appKey, applicationFacts(event.event));
        const QString key = textKey(event.event);
        auto text = texts.find(key);
        if (text == texts.end())
            text = texts.insert(key, { workContextAnchor(event.event, themes), isMeetingEvidence(event.event) });
        result.push_back(classify(event, corrections, *app, text->anchor, text->meeting));
    }
    return result;
}

} // namespace TimeBlockDraftGenerator
