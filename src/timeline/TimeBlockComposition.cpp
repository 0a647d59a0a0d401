#include "timeline/TimeBlockComposition.h"

#include "core/StableID.h"
#include "timeline/BlockEvidence.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace TimeBlockDraftGenerator {

namespace {

constexpr double dominantShare = 0.7;
constexpr double shareTolerance = 0.000001;

// Position of each label (by its value) among the selectable ones, their count for none:
// looked up for every event of a group.
constexpr size_t labelCount = static_cast<size_t>(TimeBlockLabel::unclear) + 1;
constexpr std::array<size_t, labelCount> selectableIndexes = [] {
    std::array<size_t, labelCount> indexes {};
    indexes.fill(selectableTimeBlockLabels.size());
    for (size_t i = 0; i < selectableTimeBlockLabels.size(); ++i)
        indexes[static_cast<size_t>(selectableTimeBlockLabels[i])] = i;
    return indexes;
}();

size_t indexOfSelectable(TimeBlockLabel label)
{
    const auto value = static_cast<size_t>(label);
    return value < labelCount ? selectableIndexes[value] : selectableTimeBlockLabels.size();
}

// Stored names of the selectable labels, for the tie-breaks that go by name.
const std::array<QString, selectableTimeBlockLabels.size()>& selectableNames()
{
    static const auto names = [] {
        std::array<QString, selectableTimeBlockLabels.size()> result;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = Json::enumName(selectableTimeBlockLabels[i]);
        return result;
    }();
    return names;
}

// Index of the largest total among `present`, equal totals by stored name; none when
// nothing is present.
std::optional<size_t> largestByName(const std::array<double, selectableTimeBlockLabels.size()>& totals,
    const std::array<bool, selectableTimeBlockLabels.size()>& present)
{
    const auto& names = selectableNames();
    std::optional<size_t> best;
    for (size_t i = 0; i < totals.size(); ++i) {
        if (!present[i])
            continue;
        if (!best || totals[i] > totals[*best] || (totals[i] == totals[*best] && names[i] < names[*best]))
            best = i;
    }
    return best;
}

struct ClassificationHash {
    size_t operator()(const ActivityClassification& c) const
    {
        return qHashMulti(0, c.theme.id, c.theme.name, static_cast<int>(c.theme.colorToken), c.theme.isArchived,
            c.title, static_cast<int>(c.label), static_cast<int>(c.confidence), c.isIdle);
    }
};

// dominantClassification of the events whose own label is `onlyLabel` (all when none).
// Equal totals: the classification met first wins.
std::optional<ActivityClassification> dominantAmong(
    std::span<const ClassifiedEvent> events, std::optional<TimeBlockLabel> onlyLabel)
{
    // Totals in the order the classifications are first met; a run of equal ones skips the
    // lookup.
    std::vector<std::pair<const ActivityClassification*, double>> totals;
    std::unordered_map<ActivityClassification, size_t, ClassificationHash> index;
    size_t last = 0;
    for (const ClassifiedEvent& event : events) {
        if (onlyLabel && event.classification.label != *onlyLabel)
            continue;
        if (totals.empty() || !(*totals[last].first == event.classification)) {
            const auto [it, inserted] = index.try_emplace(event.classification, totals.size());
            if (inserted)
                totals.emplace_back(&event.classification, 0.0);
            last = it->second;
        }
        totals[last].second += eventWeight(event);
    }
    if (totals.empty())
        return std::nullopt;
    size_t best = 0;
    for (size_t i = 1; i < totals.size(); ++i) {
        if (totals[i].second > totals[best].second)
            best = i;
    }
    return *totals[best].first;
}

} // namespace

ActivityClassification unclassifiedClassification(
    const std::vector<Theme>& themes, const IdentifierSource& newIdentifier)
{
    static const QString name = QStringLiteral("未归类");
    const auto it = std::find_if(themes.begin(), themes.end(), [](const Theme& t) { return t.name == name; });
    Theme theme = it != themes.end() ? *it : Theme { newIdentifier(), name, ThemeColorToken::unconfirmed, false };
    return { std::move(theme), QStringLiteral("待确认"), TimeBlockLabel::unclear, ConfidenceLevel::low, false };
}

ActivityClassification dominantClassification(std::span<const ClassifiedEvent> events)
{
    Q_ASSERT(!events.empty());
    return dominantAmong(events, std::nullopt).value_or(ActivityClassification {});
}

ActivityClassification compatibilityClassification(std::span<const ClassifiedEvent> events,
    const std::vector<Theme>& themes, const IdentifierSource& newIdentifier)
{
    if (events.empty())
        return unclassifiedClassification(themes, newIdentifier);
    std::array<double, selectableTimeBlockLabels.size()> scores {};
    std::array<bool, selectableTimeBlockLabels.size()> present {};
    present.fill(true);
    double total = 0;
    for (const ClassifiedEvent& event : events) {
        const double weight = eventWeight(event);
        total += weight;
        for (const auto& [label, probability] : event.belief.probabilities) {
            const size_t i = indexOfSelectable(label);
            if (i < scores.size())
                scores[i] += weight * probability;
        }
    }
    const size_t best = *largestByName(scores, present);
    if (scores[best] / total + shareTolerance >= dominantShare) {
        if (auto dominant = dominantAmong(events, selectableTimeBlockLabels[best]))
            return *dominant;
    }
    return unclassifiedClassification(themes, newIdentifier);
}

bool endsNearPresent(const ActivityGroup& group, const QDateTime& now)
{
    return group.endAt().msecsTo(now) <= static_cast<qint64>(recordingTolerance * 1000);
}

QUuid stableBlockID(const ActivityGroup& group)
{
    // Hashed part by part: the texts of the parts would only be hashed once.
    static const StableID::Hasher blockNamespace(u"time-block-draft");
    StableID::Hasher id = blockNamespace;
    if (group.events.empty())
        id.add(u"start");
    else
        id.addUuid(group.events.front().event.id);
    return id.addSeconds(group.startAt().toMSecsSinceEpoch()).uuid();
}

QString statusTextForConfirmed(const ActivityGroup& group)
{
    if (group.classification.label == TimeBlockLabel::coding && group.duration() >= 1500.0)
        return QStringLiteral("稳定专注");
    return QStringLiteral("已整理");
}

std::optional<TimeBlockLabel> secondaryLabel(const ActivityGroup& group)
{
    std::array<double, selectableTimeBlockLabels.size()> totals {};
    std::array<bool, selectableTimeBlockLabels.size()> present {};
    for (size_t k = 0; k < group.events.size(); ++k) {
        const ClassifiedEvent& event = group.events[k];
        const size_t i = indexOfSelectable(event.classification.label);
        if (i == totals.size() || event.classification.label == group.classification.label)
            continue;
        totals[i] += group.weight(k);
        present[i] = true;
    }
    const std::optional<size_t> best = largestByName(totals, present);
    if (!best)
        return std::nullopt;
    return selectableTimeBlockLabels[*best];
}

TimeBlock block(const ActivityGroup& group, const QDateTime& now, const IdentifierSource& newIdentifier)
{
    return block(group, keyTotals(group), now, newIdentifier);
}

TimeBlock block(const ActivityGroup& group, const GroupKeyTotals& totals, const QDateTime& now,
    const IdentifierSource& newIdentifier)
{
    TimeBlock draft;
    draft.id = stableBlockID(group);
    draft.startAt = group.startAt();
    draft.label = group.classification.label;
    draft.confidence = group.classification.confidence;
    draft.secondaryLabel = secondaryLabel(group);
    draft.evidence = evidenceItems(group, totals, newIdentifier);
    if (endsNearPresent(group, now) && !group.classification.isIdle) {
        draft.state = TimeBlockState::recording;
        draft.title = QStringLiteral("记录中");
        draft.statusText = QStringLiteral("记录中");
        draft.note = QStringLiteral("这段来自本机实时活动，结束后会生成建议。");
    } else if (group.classification.confidence == ConfidenceLevel::low) {
        draft.state = TimeBlockState::needsConfirmation;
        draft.title = group.classification.title;
        draft.endAt = group.endAt();
        draft.statusText = QStringLiteral("待确认");
        draft.note = QStringLiteral("这段判断依据较少，先保留为待确认。");
    } else {
        draft.state = TimeBlockState::confirmed;
        draft.title = group.classification.title;
        draft.endAt = group.endAt();
        draft.statusText = statusTextForConfirmed(group);
        draft.note = QStringLiteral("由今天的真实活动自动整理。");
    }
    return draft;
}

std::optional<TimeBlock> idleBlock(
    const AwayStretch& stretch, const QDateTime& now, double idleGapThreshold, const IdentifierSource& newIdentifier)
{
    const ActivityGroup& group = stretch.group;
    if (group.events.empty())
        return std::nullopt;
    const bool stillAway = !stretch.userCameBack && endsNearPresent(group, now);
    if (!stretch.userCameBack && !stillAway)
        return std::nullopt;
    const double length = secondsBetween(group.startAt(), stillAway ? std::max(group.endAt(), now) : group.endAt());
    if (length < idleGapThreshold || length > longestAskedAwayStretch)
        return std::nullopt;

    TimeBlock draft;
    draft.id = stableBlockID(group);
    draft.startAt = group.startAt();
    if (!stillAway)
        draft.endAt = group.endAt();
    draft.title = QStringLiteral("离开电脑");
    draft.label = TimeBlockLabel::unclear;
    draft.state = TimeBlockState::idle;
    draft.confidence = ConfidenceLevel::low;
    draft.evidence = evidenceItems(group, newIdentifier);
    draft.statusText = QStringLiteral("待补充");
    draft.note = QStringLiteral("这段时间离开了电脑，可以补充是什么。");
    draft.confirmationOptions
        = { QStringLiteral("吃饭"), QStringLiteral("健身"), QStringLiteral("休息"), QStringLiteral("跳过") };
    return draft;
}

} // namespace TimeBlockDraftGenerator
