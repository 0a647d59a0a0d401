#include "timeline/LabelDistribution.h"

#include "core/recognition/EventLabelAppCatalog.h"
#include "timeline/TextLowering.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr double nearTie = 0.000001;

// The seconds of `event` inside `window`; 0 when it does not reach in or only touches it.
double overlap(const TimeWindow& window, const ClassifiedEvent& event)
{
    const qint64 start = std::max(window.start.toMSecsSinceEpoch(), TimeBlockDraftGenerator::startMilliseconds(event));
    const qint64 end = std::min(window.end.toMSecsSinceEpoch(), TimeBlockDraftGenerator::endMilliseconds(event));
    return start < end ? static_cast<double>(end - start) / 1000.0 : 0.0;
}

template <size_t N> double arrayDistance(const std::array<double, N>& a, const std::array<double, N>& b)
{
    double sum = 0;
    for (size_t i = 0; i < N; ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / 2;
}

size_t labelIndex(TimeBlockLabel label)
{
    return static_cast<size_t>(
        std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        - selectableTimeBlockLabels.begin());
}

// The Unicode scalar values of the composed text, for "text order".
std::vector<uint> scalarOrderKey(const QString& text)
{
    const QList<uint> scalars = text.normalized(QString::NormalizationForm_C).toUcs4();
    return std::vector<uint>(scalars.begin(), scalars.end());
}

} // namespace

double LabelDistribution::share(const BoundaryEvidence& key) const
{
    if (!key.label)
        return shares[ambiguousIndex];
    const size_t index = labelIndex(*key.label);
    return index < selectableTimeBlockLabels.size() ? shares[index] : 0.0;
}

double LabelDistribution::distance(const LabelDistribution& other) const
{
    return arrayDistance(shares, other.shares);
}

double WorkContextDistribution::distance(const WorkContextDistribution& other) const
{
    return halfAbsoluteDifference(shares, other.shares);
}

std::optional<std::pair<QString, double>> WorkContextDistribution::dominant() const
{
    std::optional<std::pair<QString, double>> best;
    std::vector<uint> bestKey;
    for (const auto& [anchor, share] : shares) {
        if (!best || share > best->second + nearTie) {
            best = { anchor, share };
            bestKey = scalarOrderKey(anchor);
        } else if (std::abs(share - best->second) < nearTie) {
            std::vector<uint> key = scalarOrderKey(anchor);
            if (key < bestKey) {
                best = { anchor, share };
                bestKey = std::move(key);
            }
        }
    }
    return best;
}

double ObjectiveActivityDistribution::distance(const ObjectiveActivityDistribution& other) const
{
    return arrayDistance(shares, other.shares);
}

std::optional<std::pair<AppToolType, double>> ObjectiveActivityDistribution::dominant() const
{
    std::optional<std::pair<AppToolType, double>> best;
    for (AppToolType type : Json::allCases<AppToolType>()) {
        const double s = share(type);
        if (s > 0 && (!best || s > best->second))
            best = { type, s };
    }
    return best;
}

namespace TimeBlockDraftGenerator {

LabelDistribution distribution(const TimeWindow& window, std::span<const ClassifiedEvent> events)
{
    LabelDistribution result;
    auto& seconds = result.shares;
    double total = 0;
    for (const ClassifiedEvent& event : events) {
        if (event.excludesFromSemanticEvidence)
            continue;
        const double part = overlap(window, event);
        if (part <= 0)
            continue;
        for (const auto& [label, p] : event.belief.probabilities) {
            if (p > 0) {
                const size_t index = labelIndex(label);
                if (index < selectableTimeBlockLabels.size())
                    seconds[index] += part * p;
            }
        }
        if (event.belief.unresolvedProbability > 0)
            seconds[LabelDistribution::ambiguousIndex] += part * event.belief.unresolvedProbability;
        total += part;
    }
    if (total > 0) {
        for (double& s : seconds)
            s /= total;
        result.coverage = total;
    } else {
        seconds = {};
    }
    return result;
}

WorkContextDistribution contextDistribution(const TimeWindow& window, std::span<const ClassifiedEvent> events)
{
    WorkContextDistribution result;
    double total = 0;
    // Neighbouring events mostly share an anchor: its entry is looked up once for them.
    auto entry = result.shares.end();
    for (const ClassifiedEvent& event : events) {
        if (!event.contextAnchor)
            continue;
        const double part = overlap(window, event);
        if (part <= 0)
            continue;
        if (entry == result.shares.end() || entry->first != *event.contextAnchor)
            entry = result.shares.try_emplace(*event.contextAnchor, 0.0).first;
        entry->second += part;
        total += part;
    }
    if (total > 0) {
        for (auto& entry : result.shares)
            entry.second /= total;
        result.coverage = total;
    }
    return result;
}

ObjectiveActivityDistribution objectiveActivityDistribution(
    const TimeWindow& window, std::span<const ClassifiedEvent> events)
{
    ObjectiveActivityDistribution result;
    double total = 0;
    for (const ClassifiedEvent& event : events) {
        if (event.excludesFromSemanticEvidence || event.classification.isIdle || !event.objectiveToolType)
            continue;
        const double part = overlap(window, event);
        if (part <= 0)
            continue;
        result.shares[static_cast<size_t>(*event.objectiveToolType)] += part;
        total += part;
    }
    if (total > 0) {
        for (double& s : result.shares)
            s /= total;
        result.coverage = total;
    }
    return result;
}

double meetingShare(const TimeWindow& window, std::span<const ClassifiedEvent> events)
{
    double total = 0;
    double meeting = 0;
    for (const ClassifiedEvent& event : events) {
        if (event.excludesFromSemanticEvidence)
            continue;
        const double part = overlap(window, event);
        if (part <= 0)
            continue;
        total += part;
        if (event.isMeetingEvidence)
            meeting += part;
    }
    return total > 0 ? meeting / total : 0.0;
}

std::map<QString, double> phaseContextDistribution(std::span<const ClassifiedEvent> slice)
{
    if (slice.empty())
        return {};
    Q_ASSERT(slice.front().startAt <= slice.back().endAt);
    return contextDistribution({ slice.front().startAt, slice.back().endAt }, slice).shares;
}

bool isMeetingEvidence(const CapturedActivityEvent& event)
{
    if (EventLabelAppCatalog::toolType(event.appName, event.bundleId) == AppToolType::meeting)
        return true;
    QStringList parts;
    if (event.windowTitle)
        parts.append(event.windowTitle->toLower());
    if (event.browserTitle)
        parts.append(event.browserTitle->toLower());
    if (event.url && !event.url->host().isEmpty())
        parts.append(event.url->host().toLower());
    const QString text = parts.join(QLatin1Char(' '));
    static const QString phrases[] = { QStringLiteral("meeting"), QStringLiteral("standup"),
        QStringLiteral("video call"), QStringLiteral("会议"), QStringLiteral("评审会") };
    return std::any_of(
        std::begin(phrases), std::end(phrases), [&](const QString& p) { return text.contains(p); });
}

namespace {

// Whether a lower-cased text holds a meeting phrase, in one pass over its units.
bool holdsMeetingPhrase(QStringView text)
{
    const char16_t* units = text.utf16();
    const qsizetype size = text.size();
    const auto startsWith = [&](qsizetype at, QStringView phrase) {
        return size - at >= phrase.size() && text.sliced(at, phrase.size()) == phrase;
    };
    // Each phrase starts with a unit of its own, so one look at a unit names the only phrase
    // that can start there.
    for (qsizetype i = 0; i < size; ++i) {
        QStringView phrase;
        switch (units[i]) {
        case u'm':
            phrase = u"meeting";
            break;
        case u's':
            phrase = u"standup";
            break;
        case u'v':
            phrase = u"video call";
            break;
        case u'会':
            phrase = u"会议";
            break;
        case u'评':
            phrase = u"评审会";
            break;
        default:
            continue;
        }
        if (startsWith(i, phrase))
            return true;
    }
    return false;
}

} // namespace

bool isMeetingEvidence(const CapturedActivityEvent& event, bool meetingApplication)
{
    if (meetingApplication)
        return true;
    return isMeetingEvidence(event, false, LoweredTitles::of(event));
}

bool isMeetingEvidence(const CapturedActivityEvent& event, bool meetingApplication, const LoweredTitles& lowered)
{
    if (meetingApplication)
        return true;
    // The texts are the parts of the joined text the direct form searches. A phrase found
    // there lies within one part, or spans the single space between two neighbours; only
    // "video call" holds a space.
    QString host;
    if (event.url)
        host = TextLowering::lowered(event.url->host());
    QStringView parts[3];
    size_t count = 0;
    if (event.windowTitle)
        parts[count++] = lowered.windowTitle;
    if (event.browserTitle)
        parts[count++] = lowered.browserTitle;
    if (!host.isEmpty())
        parts[count++] = host;
    for (size_t i = 0; i < count; ++i) {
        if (holdsMeetingPhrase(parts[i]))
            return true;
        if (i + 1 < count && parts[i].endsWith(u"video") && parts[i + 1].startsWith(u"call"))
            return true;
    }
    return false;
}

bool objectiveModesAreDistinctAndDominant(const ObjectiveActivityDistribution& before,
    const ObjectiveActivityDistribution& after, const TimeBlockSegmentationPolicy& policy)
{
    const auto b = before.dominant();
    const auto a = after.dominant();
    if (!b || !a)
        return false;
    const double dominantShare = policy.objectiveActivityDominantShare;
    if (b->first != a->first && b->second >= dominantShare && a->second >= dominantShare)
        return true;
    const double faint = 1 - policy.objectiveActivityScoreThreshold;
    for (AppToolType kind : { AppToolType::media, AppToolType::meeting }) {
        const double sb = before.share(kind);
        const double sa = after.share(kind);
        if ((sb >= dominantShare && sa <= faint) || (sa >= dominantShare && sb <= faint))
            return true;
    }
    return false;
}

std::span<const ClassifiedEvent> eventsReaching(
    const TimeWindow& window, std::span<const ClassifiedEvent> events)
{
    // Ends rise strictly and starts never fall, so both edges are found by bisection.
    const auto first = std::partition_point(
        events.begin(), events.end(), [&](const ClassifiedEvent& e) { return e.endAt <= window.start; });
    const auto last = std::partition_point(
        first, events.end(), [&](const ClassifiedEvent& e) { return e.startAt < window.end; });
    return events.subspan(static_cast<size_t>(first - events.begin()), static_cast<size_t>(last - first));
}

} // namespace TimeBlockDraftGenerator
