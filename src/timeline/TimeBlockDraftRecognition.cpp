#include "timeline/TimeBlockDraftRecognition.h"

#include "core/recognition/EventLabelAppCatalog.h"
#include "timeline/EventTextKey.h"
#include "timeline/OpenIndexTable.h"
#include "timeline/LabelDistribution.h"
#include "timeline/WorkContextAnchor.h"
#include "timeline/draft/ClassifiedEventReuse.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <limits>
#include <unordered_map>

namespace TimeBlockDraftGenerator {

namespace {

// Local dates are monotonic in time except where the clocks go back across midnight. Near
// an edge of the day whose offset changes, ask the calendar; elsewhere the day's interval
// answers the same.
constexpr qint64 edgeMarginMs = 6LL * 3600 * 1000;

// Whether a moment falls on the calendar day of `now`.
class CalendarDayTest {
public:
    CalendarDayTest(const QDateTime& now, const Calendar& calendar)
        : m_now(now)
        , m_calendar(calendar)
        , m_start(calendar.startOfDay(now).toMSecsSinceEpoch())
        , m_end(calendar.startOfDay(calendar.addingDays(1, now)).toMSecsSinceEpoch())
        , m_startIsPlain(offsetHolds(m_start))
        , m_endIsPlain(offsetHolds(m_end))
    {
    }

    // `ms` is the moment's milliseconds since the epoch.
    bool contains(const QDateTime& moment, qint64 ms) const
    {
        const bool nearStart = ms >= m_start - edgeMarginMs && ms < m_start + edgeMarginMs;
        const bool nearEnd = ms >= m_end - edgeMarginMs && ms < m_end + edgeMarginMs;
        if ((nearStart && !m_startIsPlain) || (nearEnd && !m_endIsPlain))
            return m_calendar.isSameDay(moment, m_now);
        return ms >= m_start && ms < m_end;
    }

private:
    bool offsetHolds(qint64 edge) const
    {
        return m_calendar.secondsFromUTC(QDateTime::fromMSecsSinceEpoch(edge - edgeMarginMs, Qt::UTC))
            == m_calendar.secondsFromUTC(QDateTime::fromMSecsSinceEpoch(edge + edgeMarginMs, Qt::UTC));
    }

    QDateTime m_now;
    const Calendar& m_calendar;
    qint64 m_start;
    qint64 m_end;
    bool m_startIsPlain;
    bool m_endIsPlain;
};

// Every field but the metadata map, which would cost a copy of each of its entries. Written
// into an event made in place: a temporary would cost a move and a destruction per event.
// The texts come from `texts`, an event alike to `event`.
void copyWithoutMetadata(const CapturedActivityEvent& event, const CapturedActivityEvent& texts, CapturedActivityEvent& into)
{
    into.id = event.id;
    into.eventType = event.eventType;
    into.startedAt = event.startedAt;
    into.endedAt = event.endedAt;
    into.appName = texts.appName;
    into.bundleId = texts.bundleId;
    into.windowTitle = texts.windowTitle;
    into.url = texts.url;
    into.browserTitle = texts.browserTitle;
    into.idleSeconds = event.idleSeconds;
}

void copyTexts(const CapturedActivityEvent& from, CapturedActivityEvent& into)
{
    into.appName = from.appName;
    into.bundleId = from.bundleId;
    into.windowTitle = from.windowTitle;
    into.url = from.url;
    into.browserTitle = from.browserTitle;
}

// Whether one event's texts may stand for the other's everywhere, stored ones included: of the
// same type, texts equal and equally null, URLs equal by QUrl and valid (QUrl calls invalid
// URLs parsed from different text equal).
bool alike(const CapturedActivityEvent& a, const CapturedActivityEvent& b)
{
    if (a.eventType != b.eventType || !EventTextKey::sameStoredText(a.windowTitle, b.windowTitle)
        || !EventTextKey::sameStoredText(a.appName, b.appName) || !EventTextKey::sameStoredText(a.bundleId, b.bundleId)
        || !EventTextKey::sameStoredText(a.browserTitle, b.browserTitle) || a.url.has_value() != b.url.has_value())
        return false;
    if (!a.url || const_cast<QUrl&>(*a.url).data_ptr() == const_cast<QUrl&>(*b.url).data_ptr())
        return true;
    return *a.url == *b.url && a.url->isValid() && b.url->isValid();
}

size_t alikeHash(const CapturedActivityEvent& e)
{
    return qHashMulti(EventTextKey::hash(e), static_cast<int>(e.eventType));
}

// Per event, the index of the first one alike to it. Consecutive events are mostly alike, so
// the previous event's answer is tried before any hashing; the first of each kind is found in
// an open table of indexes, which allocates nothing per entry.
std::vector<std::uint32_t> firstAlike(const std::vector<const CapturedActivityEvent*>& events)
{
    OpenIndexTable table;
    std::vector<std::uint32_t> first(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        const CapturedActivityEvent& event = *events[i];
        if (i > 0 && alike(*events[first[i - 1]], event)) {
            first[i] = first[i - 1];
            continue;
        }
        const size_t hash = alikeHash(event);
        const std::optional<std::uint32_t> known
            = table.find(hash, [&](std::uint32_t k) { return alike(*events[k], event); });
        first[i] = known ? *known : static_cast<std::uint32_t>(i);
        if (!known)
            table.insert(hash, first[i]);
    }
    return first;
}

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

namespace {

// A kept event and the interval it counts for, with its own moments in milliseconds.
struct KeptInterval {
    const CapturedActivityEvent* event;
    qint64 start;
    qint64 end;
    qint64 ownStart;
    std::optional<qint64> ownEnd;
    bool returnFollows;
};

// The events of the interval, in time order, each clipped after the kept ones before it.
std::vector<KeptInterval> keptIntervals(const std::vector<CapturedActivityEvent>& events,
    const std::optional<ClosedDateRange>& evidenceRange, const QDateTime& now, const Calendar& calendar)
{
    // Work on pointers and milliseconds: the events are copied once, into the result.
    struct Selected {
        const CapturedActivityEvent* event;
        qint64 start;
        std::optional<qint64> end;
        bool returnFollows = false;
    };
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Without a range the bounds are unused; they are plain values so the compiler can see that.
    const bool hasRange = evidenceRange.has_value();
    const qint64 lower = hasRange ? evidenceRange->lowerBound.toMSecsSinceEpoch() : 0;
    const qint64 upper = hasRange ? evidenceRange->upperBound.toMSecsSinceEpoch() : 0;
    std::vector<Selected> selected;
    selected.reserve(events.size());
    std::optional<CalendarDayTest> today;
    if (!evidenceRange)
        today.emplace(now, calendar);
    for (const CapturedActivityEvent& event : events) {
        const qint64 start = event.startedAt.toMSecsSinceEpoch();
        const std::optional<qint64> end
            = event.endedAt ? std::optional(event.endedAt->toMSecsSinceEpoch()) : std::nullopt;
        const bool inInterval = evidenceRange ? start < upper && end.value_or(nowMs) > lower
                                              : today->contains(event.startedAt, start);
        if (inInterval)
            selected.push_back({ &event, start, end });
    }
    // Captured events mostly come in time order already; sorting them then changes nothing.
    const auto earlier = [](const Selected& a, const Selected& b) { return a.start < b.start; };
    if (!std::is_sorted(selected.begin(), selected.end(), earlier))
        std::stable_sort(selected.begin(), selected.end(), earlier);
    // Visible: open, or at least 5 seconds long.
    const auto isShort = [](const Selected& e) { return e.end && std::max<qint64>(*e.end - e.start, 0) < 5000; };
    // A return from an away can be seen by one sample only (the user quits at once): the
    // sample is too short to keep, but the away it ends ended with the user back.
    for (size_t i = 0; i + 1 < selected.size(); ++i) {
        const Selected& idle = selected[i];
        const Selected& next = selected[i + 1];
        if (idle.event->eventType == CapturedActivityEventType::idle && idle.end
            && next.event->eventType != CapturedActivityEventType::idle && isShort(next)
            && std::abs(next.start - *idle.end) <= 1000)
            selected[i].returnFollows = true;
    }
    std::erase_if(selected, isShort);

    std::vector<KeptInterval> kept;
    kept.reserve(selected.size());
    std::optional<qint64> runningEnd;
    for (const Selected& event : selected) {
        const qint64 rawStart = hasRange ? std::max(event.start, lower) : event.start;
        qint64 rawEnd = std::min(event.end.value_or(nowMs), nowMs);
        if (hasRange)
            rawEnd = std::min(rawEnd, upper);
        qint64 end = std::max(rawEnd, rawStart + 1000);
        qint64 start = rawStart;
        if (runningEnd) {
            if (!(end > *runningEnd))
                continue;
            start = std::max(rawStart, *runningEnd);
            end = std::max(end, start + 1000);
        }
        kept.push_back({ event.event, start, end, event.start, event.end, event.returnFollows });
        runningEnd = runningEnd ? std::max(*runningEnd, end) : end;
    }
    return kept;
}

std::vector<const CapturedActivityEvent*> keptEvents(const std::vector<KeptInterval>& kept)
{
    std::vector<const CapturedActivityEvent*> events;
    events.reserve(kept.size());
    for (const KeptInterval& interval : kept)
        events.push_back(interval.event);
    return events;
}

// The recognised event of a kept interval; its texts from `texts`, an event alike to it.
void appendRecognized(std::vector<RecognizedEvent>& result, const KeptInterval& kept,
    const CapturedActivityEvent& texts, EventLabelRecognition&& recognition, CapturedMetadata metadata)
{
    // A moment that is the event's own, already in UTC, is copied rather than built again.
    const auto moment = [](qint64 ms, const QDateTime* own, std::optional<qint64> ownMs) {
        if (own && ownMs == ms && own->timeSpec() == Qt::UTC)
            return *own;
        return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    };
    const CapturedActivityEvent& event = *kept.event;
    QDateTime startAt = moment(kept.start, &event.startedAt, kept.ownStart);
    QDateTime endAt = moment(kept.end, event.endedAt ? &*event.endedAt : nullptr, kept.ownEnd);
    // Built in place: a recognised event is a dozen members to move and destroy again.
    if (metadata == CapturedMetadata::kept) {
        RecognizedEvent& recognized
            = result.emplace_back(event, std::move(startAt), std::move(endAt), std::move(recognition));
        if (&texts != &event)
            copyTexts(texts, recognized.event);
        recognized.returnFollows = kept.returnFollows;
    } else {
        RecognizedEvent& recognized = result.emplace_back(
            CapturedActivityEvent {}, std::move(startAt), std::move(endAt), std::move(recognition));
        copyWithoutMetadata(event, texts, recognized.event);
        recognized.returnFollows = kept.returnFollows;
    }
}

} // namespace

std::vector<RecognizedEvent> recognizeEvents(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer,
    const std::optional<ClosedDateRange>& evidenceRange, const QDateTime& now, const Calendar& calendar,
    RecognitionDiagnostics diagnostics, CapturedMetadata metadata)
{
    const std::vector<KeptInterval> kept = keptIntervals(events, evidenceRange, now, calendar);
    const std::vector<const CapturedActivityEvent*> toRecognize = keptEvents(kept);
    // Alike events share their texts from here on: later stages that compare or key on texts
    // find them equal by where they are stored.
    const std::vector<std::uint32_t> alikeTo = firstAlike(toRecognize);
    std::vector<EventLabelRecognition> recognitions = recognizer.recognizeAlike(toRecognize, alikeTo, themes, diagnostics);
    std::vector<RecognizedEvent> result;
    result.reserve(kept.size());
    for (size_t i = 0; i < kept.size(); ++i)
        appendRecognized(result, kept[i], *toRecognize[alikeTo[i]], std::move(recognitions[i]), metadata);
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

// Events by application name and bundle identifier, as captured.
struct ApplicationHash {
    size_t operator()(const CapturedActivityEvent* e) const
    {
        return EventTextKey::hashApplication(e->appName, e->bundleId);
    }
};

struct SameApplication {
    bool operator()(const CapturedActivityEvent* a, const CapturedActivityEvent* b) const
    {
        return a->appName == b->appName && a->bundleId == b->bundleId;
    }
};

// Takes the event's parts by move when `event` is an rvalue reference's target. Fills a
// fresh `classified` in place, so a batch builds each result where it is kept.
template <typename Recognized>
void classify(ClassifiedEvent& classified, Recognized&& event, const DisplayCorrectionProjection& corrections,
    const ApplicationFacts& facts, std::optional<QString> anchor, bool meeting)
{
    const EventLabelRecognitionCompatibility& view = event.recognition.compatibility;
    classified.event = std::forward<Recognized>(event).event;
    classified.startAt = std::forward<Recognized>(event).startAt;
    classified.endAt = std::forward<Recognized>(event).endAt;
    ActivityClassification& classification = classified.classification;
    classification.label = view.label;
    classification.confidence = view.confidence;
    classification.isIdle = view.isIdle;
    // A recognised event given up to us hands over its project and title: no count is touched.
    if constexpr (std::is_rvalue_reference_v<Recognized&&>) {
        if (corrections.retitledTitles.empty())
            classification.title = std::move(event.recognition.compatibility.title);
        else
            classification.title = corrections.title(view.title);
        classification.theme = std::move(event.recognition.compatibility.theme);
    } else {
        classification.title = corrections.title(view.title);
        classification.theme = view.theme;
    }
    if (facts.isTimeAwareness) {
        classified.belief = EventLabelBelief::unresolved(event.recognition.belief.provenance);
        classified.excludesFromSemanticEvidence = true;
    } else {
        classified.belief = std::forward<Recognized>(event).recognition.belief;
    }
    classified.systemFact = event.recognition.systemFact;
    classified.contextAnchor = std::move(anchor);
    classified.objectiveToolType = facts.toolType;
    classified.isMeetingEvidence = meeting;
    classified.returnFollows = event.returnFollows;
    noteMilliseconds(classified);
}

} // namespace

ClassifiedEvent classifiedEvent(
    const RecognizedEvent& event, const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes)
{
    ClassifiedEvent classified;
    classify(classified, event, corrections, applicationFacts(event.event), workContextAnchor(event.event, themes),
        isMeetingEvidence(event.event));
    return classified;
}

namespace {

// What classification works out per application and per distinct texts, kept between
// drafts: a day's drafts meet the same texts again and again. The facts depend on the
// projects too, so other projects empty it. One per thread, so drafts on a worker never
// share it.
struct ClassificationMemo {
    struct Application {
        ApplicationFacts facts;
        WorkContextApplication context;
    };
    struct TextFacts {
        std::optional<QString> anchor;
        bool meeting = false;
        const Application* application = nullptr; // of the same event: the texts hold its name and bundle
    };
    // A text key carries its hash, worked out once for the look-up and the insertion.
    struct TextKey {
        const CapturedActivityEvent* event;
        size_t hash;
    };
    struct TextKeyHash {
        size_t operator()(const TextKey& key) const { return key.hash; }
    };
    struct SameTexts {
        bool operator()(const TextKey& a, const TextKey& b) const
        {
            return a.hash == b.hash && EventTextKey::equal(*a.event, *b.event);
        }
    };
    // Past this many distinct texts the memo starts again rather than keep all it saw.
    static constexpr size_t limit = 20000;

    std::vector<Theme> themes;
    std::optional<WorkContextAnchoring> anchoring;
    std::deque<CapturedActivityEvent> keys; // the texts of each entry, nothing else
    std::unordered_map<const CapturedActivityEvent*, Application, ApplicationHash, SameApplication> applications;
    std::unordered_map<TextKey, TextFacts, TextKeyHash, SameTexts> texts;

    void prepare(const std::vector<Theme>& forThemes)
    {
        if (anchoring && themes == forThemes && texts.size() <= limit)
            return;
        texts.clear();
        applications.clear();
        keys.clear();
        themes = forThemes;
        anchoring.emplace(themes);
    }

    const CapturedActivityEvent* keyOf(const CapturedActivityEvent& event)
    {
        CapturedActivityEvent& key = keys.emplace_back();
        key.appName = event.appName;
        key.bundleId = event.bundleId;
        key.windowTitle = event.windowTitle;
        key.browserTitle = event.browserTitle;
        key.url = event.url;
        return &key;
    }

    const Application& application(const CapturedActivityEvent& event)
    {
        auto found = applications.find(&event);
        if (found == applications.end())
            found = applications
                        .emplace(keyOf(event),
                            Application { applicationFacts(event),
                                WorkContextApplication::of(event.appName, event.bundleId) })
                        .first;
        return found->second;
    }

    // The application is looked up only for texts not met before.
    const TextFacts& text(const CapturedActivityEvent& event)
    {
        const size_t hash = EventTextKey::hash(event);
        auto found = texts.find(TextKey { &event, hash });
        if (found == texts.end()) {
            const Application& app = application(event);
            const LoweredTitles lowered = LoweredTitles::of(event);
            found = texts
                        .emplace(TextKey { keyOf(event), hash },
                            TextFacts { anchoring->anchor(event, app.context, lowered),
                                isMeetingEvidence(event, app.facts.toolType == AppToolType::meeting, lowered),
                                &app })
                        .first;
        }
        return found->second;
    }
};

ClassificationMemo& threadMemo()
{
    thread_local ClassificationMemo memo;
    return memo;
}

template <typename Events>
std::vector<ClassifiedEvent> classifyAll(
    Events&& events, const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes)
{
    // The catalog facts depend on the application only, the anchor and the meeting evidence
    // on the application, the texts and the projects.
    ClassificationMemo& memo = threadMemo();
    memo.prepare(themes);
    std::vector<ClassifiedEvent> result;
    result.reserve(events.size());
    // Recognition gives alike events the same stored texts, so most events are found by where
    // their texts are stored, consecutive ones first, without reading the texts. Entries stay
    // where they are while the memo grows.
    // An open table of the results already made, which allocates nothing per entry.
    OpenIndexTable table;
    std::vector<const ClassificationMemo::TextFacts*> factsOfResult;
    factsOfResult.reserve(events.size());
    const auto factsOf = [&](const EventTextKey::Identity& identity, const CapturedActivityEvent& captured) {
        const size_t hash = EventTextKey::IdentityHash()(identity);
        const std::optional<std::uint32_t> known = table.find(hash, [&](std::uint32_t k) {
            return EventTextKey::identity(result[k].event) == identity;
        });
        if (known)
            return factsOfResult[*known];
        table.insert(hash, static_cast<std::uint32_t>(result.size()));
        return &memo.text(captured);
    };
    EventTextKey::Identity previous;
    const ClassificationMemo::TextFacts* previousText = nullptr;
    for (auto& event : events) {
        const EventTextKey::Identity identity = EventTextKey::identity(event.event);
        if (!previousText || !(identity == previous)) {
            previousText = factsOf(identity, event.event);
            previous = identity;
        }
        const ClassificationMemo::TextFacts& text = *previousText;
        const ApplicationFacts& facts = text.application->facts;
        // What classify() gives, built where it is kept rather than assigned member by member.
        auto& recognition = event.recognition;
        const EventLabelRecognitionCompatibility& view = recognition.compatibility;
        if constexpr (std::is_const_v<std::remove_reference_t<decltype(event)>>) {
            result.emplace_back(event.event, event.startAt, event.endAt,
                ActivityClassification { view.theme, corrections.title(view.title), view.label, view.confidence,
                    view.isIdle },
                facts.isTimeAwareness ? EventLabelBelief::unresolved(recognition.belief.provenance)
                                      : recognition.belief,
                recognition.systemFact, text.anchor, facts.toolType, facts.isTimeAwareness, text.meeting);
        } else {
            // A recognised event given up to us hands over its parts: no count is touched.
            QString title = corrections.retitledTitles.empty() ? std::move(recognition.compatibility.title)
                                                               : corrections.title(view.title);
            result.emplace_back(std::move(event.event), std::move(event.startAt), std::move(event.endAt),
                ActivityClassification { std::move(recognition.compatibility.theme), std::move(title), view.label,
                    view.confidence, view.isIdle },
                facts.isTimeAwareness ? EventLabelBelief::unresolved(std::move(recognition.belief.provenance))
                                      : std::move(recognition.belief),
                recognition.systemFact, text.anchor, facts.toolType, facts.isTimeAwareness, text.meeting);
        }
        result.back().returnFollows = event.returnFollows;
        noteMilliseconds(result.back());
        factsOfResult.push_back(previousText);
    }
    return result;
}

} // namespace

void forgetKeptClassificationFacts()
{
    threadMemo() = ClassificationMemo();
}

std::vector<ClassifiedEvent> classifiedEvents(const std::vector<RecognizedEvent>& events,
    const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes)
{
    return classifyAll(events, corrections, themes);
}

std::vector<ClassifiedEvent> classifiedEvents(std::vector<RecognizedEvent>&& events,
    const DisplayCorrectionProjection& corrections, const std::vector<Theme>& themes)
{
    return classifyAll(events, corrections, themes);
}

namespace {

bool inUtc(const CapturedActivityEvent& event)
{
    return event.startedAt.timeSpec() == Qt::UTC && (!event.endedAt || event.endedAt->timeSpec() == Qt::UTC);
}

// Whether a kept entry was made from this event: the same identifier, moments (both in UTC,
// so equal milliseconds are equal moments), idle seconds to the bit, type and texts stored
// alike (a null text and an empty one stay apart). The metadata is not compared: no stage
// of a draft reads it, and the classified event leaves it out.
bool madeFrom(const ClassifiedEventReuse::Entry& entry, const ClassifiedEvent& result, const KeptInterval& interval)
{
    const CapturedActivityEvent& kept = result.event;
    const CapturedActivityEvent& event = *interval.event;
    if (entry.start != interval.start || entry.end != interval.end || entry.ownStart != interval.ownStart
        || entry.ownEnd != interval.ownEnd || result.returnFollows != interval.returnFollows || kept.id != event.id
        || !inUtc(event)
        || kept.idleSeconds.has_value() != event.idleSeconds.has_value()
        || (kept.idleSeconds && std::memcmp(&*kept.idleSeconds, &*event.idleSeconds, sizeof(double)) != 0))
        return false;
    return alike(kept, event);
}

bool sameContext(const ClassifiedEventReuse::Context& kept, const EventLabelRecognizing& recognizer,
    const std::vector<Theme>& themes, const DisplayCorrectionProjection& corrections, const ClosedDateRange& range)
{
    return kept.recognizer == &recognizer && kept.range == range && kept.themes == themes
        && kept.corrections == corrections;
}

} // namespace

ClassifiedDay classifiedDayReusing(const std::vector<CapturedActivityEvent>& events,
    const std::vector<Theme>& themes, const EventLabelRecognizing& recognizer, const ClosedDateRange& evidenceRange,
    const QDateTime& now, const Calendar& calendar, const DisplayCorrectionProjection& corrections,
    ClassifiedEventReuse& reuse)
{
    using Entry = ClassifiedEventReuse::Entry;
    using Events = std::vector<ClassifiedEvent>;
    // Taken out for the call, so that a call that throws leaves nothing kept.
    std::optional<ClassifiedEventReuse::Context> context = std::move(reuse.context);
    std::vector<Entry> old = std::move(reuse.entries);
    std::shared_ptr<Events> oldActive = std::move(reuse.active);
    std::shared_ptr<Events> oldIdle = std::move(reuse.idle);
    std::shared_ptr<const RunCuts> oldCuts = std::move(reuse.cuts);
    std::shared_ptr<GroupDrafts> oldGroupDrafts = std::move(reuse.groupDrafts);
    reuse.forget();
    if (!context || !sameContext(*context, recognizer, themes, corrections, evidenceRange)) {
        old.clear();
        oldActive.reset();
        oldIdle.reset();
        oldCuts.reset();
        oldGroupDrafts.reset();
        context = ClassifiedEventReuse::Context { &recognizer, themes, corrections, evidenceRange };
    }
    const auto oldResult = [&](const Entry& entry) -> const ClassifiedEvent& {
        return entry.idle ? (*oldIdle)[entry.at] : (*oldActive)[entry.at];
    };
    const std::vector<KeptInterval> kept = keptIntervals(events, evidenceRange, now, calendar);

    // Per kept event, the old entry made from it. The old entries are mostly the same events
    // in the same order, so the one after the last found is tried first, then, while old
    // ones are left after it, one with the same identifier. How an entry is found decides
    // only how much is reused: only one made from the same event and interval is taken, and
    // each at most once.
    constexpr std::uint32_t none = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> from(kept.size(), none);
    std::vector<char> taken(old.size(), 0);
    std::optional<QHash<QUuid, std::uint32_t>> byId;
    size_t next = 0;
    std::vector<size_t> fresh;
    for (size_t i = 0; i < kept.size(); ++i) {
        const QUuid& id = kept[i].event->id;
        std::optional<size_t> candidate;
        if (next < old.size() && oldResult(old[next]).event.id == id) {
            candidate = next;
        } else if (next < old.size()) {
            if (!byId) {
                byId.emplace();
                byId->reserve(static_cast<qsizetype>(old.size()));
                for (size_t k = 0; k < old.size(); ++k)
                    byId->insert(oldResult(old[k]).event.id, static_cast<std::uint32_t>(k));
            }
            if (const auto found = byId->constFind(id); found != byId->cend())
                candidate = *found;
        }
        if (candidate) {
            next = *candidate + 1;
            if (!taken[*candidate] && madeFrom(old[*candidate], oldResult(old[*candidate]), kept[i])) {
                from[i] = static_cast<std::uint32_t>(*candidate);
                taken[*candidate] = 1;
                continue;
            }
        }
        fresh.push_back(i);
    }

    // The new and changed events as a draft takes them all: alike ones share their texts,
    // recognised in time order (so fresh identifiers are drawn in the same turns: a result
    // that draws one is never kept), then classified.
    std::vector<const CapturedActivityEvent*> toRecognize;
    toRecognize.reserve(fresh.size());
    for (const size_t i : fresh)
        toRecognize.push_back(kept[i].event);
    const std::vector<std::uint32_t> alikeTo = firstAlike(toRecognize);
    std::vector<char> repeatable;
    std::vector<EventLabelRecognition> recognitions = recognizer.recognizeAlikeTellingRepeatable(
        toRecognize, alikeTo, themes, RecognitionDiagnostics::leftWithProvenance, repeatable);
    std::vector<RecognizedEvent> recognized;
    recognized.reserve(fresh.size());
    for (size_t f = 0; f < fresh.size(); ++f)
        appendRecognized(recognized, kept[fresh[f]], *toRecognize[alikeTo[f]], std::move(recognitions[f]),
            CapturedMetadata::left);
    std::vector<ClassifiedEvent> classified = classifiedEvents(std::move(recognized), corrections, themes);
    std::vector<std::uint32_t> freshOf(kept.size(), none);
    for (size_t f = 0; f < fresh.size(); ++f)
        freshOf[fresh[f]] = static_cast<std::uint32_t>(f);
    const auto isIdle = [&](size_t i) {
        return from[i] != none ? old[from[i]].idle : classified[freshOf[i]].classification.isIdle;
    };

    // Each kind's array: where nobody else holds the old one, the results that keep their
    // place stay where they are and only the rest is written; else all are copied.
    std::vector<std::uint32_t> at(kept.size(), none);
    size_t unchangedActive = 0;
    const auto rebuild = [&](bool idle, std::shared_ptr<Events>& oldArray, size_t& unchanged) {
        const bool owned = oldArray && oldArray.use_count() == 1;
        size_t prefix = 0;
        size_t i = 0;
        if (owned) {
            for (; i < kept.size(); ++i) {
                if (isIdle(i) != idle)
                    continue;
                if (from[i] == none || old[from[i]].at != prefix)
                    break;
                at[i] = static_cast<std::uint32_t>(prefix++);
            }
        }
        unchanged = prefix;
        // Old results past the prefix lie past it in the old array: the prefix took every one before.
        Events tail;
        for (; i < kept.size(); ++i) {
            if (isIdle(i) != idle)
                continue;
            at[i] = static_cast<std::uint32_t>(prefix + tail.size());
            if (from[i] == none)
                tail.push_back(std::move(classified[freshOf[i]]));
            else if (owned)
                tail.push_back(std::move((*oldArray)[old[from[i]].at]));
            else
                tail.push_back((*oldArray)[old[from[i]].at]);
        }
        if (!owned)
            return std::make_shared<Events>(std::move(tail));
        std::shared_ptr<Events> array = std::move(oldArray);
        array->erase(array->begin() + static_cast<std::ptrdiff_t>(prefix), array->end());
        array->insert(array->end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
        return array;
    };
    std::shared_ptr<Events> active = rebuild(false, oldActive, unchangedActive);
    size_t unchangedIdle = 0;
    std::shared_ptr<Events> idle = rebuild(true, oldIdle, unchangedIdle);

    std::vector<Entry> entries;
    entries.reserve(kept.size());
    std::vector<size_t> activeBefore;
    activeBefore.reserve(idle->size());
    size_t actives = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const bool idleResult = isIdle(i);
        if (idleResult)
            activeBefore.push_back(actives);
        else
            ++actives;
        if (from[i] != none) {
            Entry entry = old[from[i]];
            entry.at = at[i];
            entries.push_back(entry);
        } else if (repeatable[freshOf[i]] && inUtc(*kept[i].event)) {
            entries.push_back({ kept[i].start, kept[i].end, kept[i].ownStart, kept[i].ownEnd, idleResult, at[i] });
        }
    }
    reuse.entries = std::move(entries);
    reuse.active = active;
    reuse.idle = idle;
    reuse.context = std::move(context);
    reuse.cuts = std::make_shared<RunCuts>();
    reuse.groupDrafts = std::make_shared<GroupDrafts>();
    return { std::move(active), std::move(idle), std::move(activeBefore), reuse.cuts, std::move(oldCuts),
        unchangedActive, reuse.groupDrafts, std::move(oldGroupDrafts) };
}

} // namespace TimeBlockDraftGenerator
