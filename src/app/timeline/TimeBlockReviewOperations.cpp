#include "app/timeline/TimeBlockReviewOperations.h"

#include "app/timeline/TimeBlockBoundaryResizePolicy.h"
#include "app/timeline/TimeBlockCorrections.h"
#include "app/timeline/TimeBlockMergeRules.h"
#include "app/timeline/TimeBlockSelectionModel.h"
#include "app/timeline/TimelineOrder.h"
#include "app/today/TimeBlockPresentation.h"
#include "core/DefaultThemes.h"
#include "core/DefaultTodayData.h"
#include "core/Json.h"
#include "timeline/TimeBlockSuggestionApplicator.h"

#include <algorithm>
#include <cmath>

namespace TimeBlockReviewOperations {

namespace {

using TimeBlockCorrections::arrow;

Outcome changedWith(SelectionMove move, const QUuid& subject = {})
{
    Outcome o;
    o.changed = true;
    o.selection = move;
    o.subject = subject;
    return o;
}

bool isWaiting(TimeBlockState state)
{
    return state == TimeBlockState::needsConfirmation || state == TimeBlockState::idle
        || state == TimeBlockState::mergeSuggested;
}

std::optional<Theme> activeTheme(const std::vector<Theme>& themes, const QUuid& id)
{
    for (const Theme& t : themes) {
        if (t.id == id && !t.isArchived)
            return t;
    }
    return std::nullopt;
}

long percent(double share) { return std::lround(share * 100.0); }

QString allocationText(const TimeBlock& block)
{
    QStringList parts;
    for (const TimeBlockProjectAllocation& a : block.projectAllocations())
        parts << a.theme.name + QStringLiteral(" %1%").arg(percent(a.fraction));
    return parts.join(QStringLiteral(" + "));
}

QString hyphenRange(const QDateTime& start, const std::optional<QDateTime>& end, const Calendar& calendar)
{
    return DefaultTodayData::timeString(start, calendar) + QLatin1Char('-')
        + (end ? DefaultTodayData::timeString(*end, calendar) : QString());
}

std::optional<QString> labelText(const TimeBlock& block)
{
    if (block.customLabel) {
        const QString name = block.customLabel->name.trimmed();
        if (!name.isEmpty())
            return name;
    }
    if (block.label == TimeBlockLabel::unclear)
        return std::nullopt;
    return Json::enumName(block.label);
}

bool isSelectable(TimeBlockLabel label)
{
    return std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        != selectableTimeBlockLabels.end();
}

const QString descriptionRoute = QStringLiteral("time-block-descriptions-v2");

} // namespace

SettlePreset SettlePreset::reject()
{
    return { QStringLiteral("已拒绝"), QStringLiteral("已拒绝"),
        QStringLiteral("已拒绝，这个时间块不再显示。"), QStringLiteral("拒绝"), false };
}

SettlePreset SettlePreset::skip()
{
    return { QStringLiteral("已跳过"), QStringLiteral("已跳过"), QStringLiteral("已跳过，今天不再主动询问。"),
        QStringLiteral("跳过"), true };
}

std::optional<size_t> indexOf(const std::vector<TimeBlock>& blocks, const QUuid& id)
{
    for (size_t i = 0; i < blocks.size(); ++i) {
        if (blocks[i].id == id)
            return i;
    }
    return std::nullopt;
}

bool closeRecordingAfterExplicitDescription(
    TodayZedeRiviViewState& flow, size_t index, const QDateTime& now, const Context& context)
{
    TimeBlock& block = flow.blocks[index];
    if (block.state != TimeBlockState::recording || block.endAt || !(block.startAt < now)
        || !context.isCurrentDay)
        return false;
    for (const TimeBlock& other : flow.blocks) {
        if (&other != &block && other.isVisibleInZedeRivi() && other.startAt > block.startAt
            && other.startAt < now)
            return false;
    }
    block.endAt = now;
    block.state = TimeBlockState::confirmed;
    block.confidence = ConfidenceLevel::high;
    block.statusText = QStringLiteral("已确认");
    block.confirmationOptions.clear();
    block.confirmationResult.reset();
    block.note = QStringLiteral("已结束这段时间。");
    block.isUserEdited = true;
    TimeBlockCorrections::append(
        block, QStringLiteral("主动结块"), QStringLiteral("已提交描述并结束这段时间"), context.newIdentifier);
    if (!flow.now.isValid() || now > flow.now)
        flow.now = now;
    return true;
}

namespace {

// The title of a confirmed block that would still read "待确认" or "未描述": its label's name,
// as a drafted block of that label has, or for an unclear block the application its
// evidence leads with (else its first evidence line, else its project's name).
std::optional<QString> confirmedTitleInPlaceOfPending(const TimeBlock& block)
{
    std::optional<TimeBlockSuggestion> accepted = block.suggestion;
    if (accepted)
        accepted->status = TimeBlockSuggestionStatus::accepted;
    const QString shown = TimeBlockPresentation::primaryText(block.title, TimeBlockState::confirmed, accepted);
    if (shown != QStringLiteral("待确认") && shown != QStringLiteral("未描述"))
        return std::nullopt;
    if (block.label != TimeBlockLabel::unclear)
        return directionDisplayName(block.label);
    for (const Evidence& line : block.evidence) {
        if (line.kind == EvidenceKind::app && !line.title.trimmed().isEmpty())
            return line.title.trimmed();
    }
    for (const Evidence& line : block.evidence) {
        if (!line.title.trimmed().isEmpty())
            return line.title.trimmed();
    }
    if (block.theme && !block.theme->name.trimmed().isEmpty())
        return block.theme->name.trimmed();
    return QStringLiteral("未归类");
}

// A correction that confirms a waiting block gives it a title that does not read pending.
void settleConfirming(TimeBlock& block)
{
    const bool waiting = block.state == TimeBlockState::needsConfirmation;
    TimeBlockSuggestionApplicator::settleAfterMeaningfulCorrection(block);
    if (waiting && block.state == TimeBlockState::confirmed) {
        if (auto title = confirmedTitleInPlaceOfPending(block))
            block.title = *title;
    }
}

} // namespace

void confirmBlockInPlace(TodayZedeRiviViewState& flow, size_t index, const Context& context)
{
    TimeBlock& block = flow.blocks[index];
    if (auto title = confirmedTitleInPlaceOfPending(block))
        block.title = *title;
    block.state = TimeBlockState::confirmed;
    block.confidence = ConfidenceLevel::high;
    block.statusText = QStringLiteral("已确认");
    block.confirmationOptions.clear();
    block.confirmationResult = QStringLiteral("已确认");
    if (block.suggestion)
        block.suggestion->status = TimeBlockSuggestionStatus::accepted;
    block.note = QStringLiteral("这段时间已确认。");
    block.isUserEdited = true;
    TimeBlockCorrections::append(block, QStringLiteral("确认"), block.title, context.newIdentifier);
}

Outcome updateBlockDescription(TodayZedeRiviViewState& flow, const QUuid& id, const QString& text,
    const QDateTime& now, const Context& context)
{
    const QString trimmed = text.trimmed();
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    TimeBlock& block = flow.blocks[*index];
    const bool wasWaiting = block.state == TimeBlockState::needsConfirmation;
    QString* description = block.suggestion && block.suggestion->status != TimeBlockSuggestionStatus::rejected
        ? &block.suggestion->proposedDescription
        : &block.title;
    if (*description == trimmed)
        return {};
    *description = trimmed;
    block.note = QStringLiteral("已更新描述。");
    block.confirmationResult.reset();
    TimeBlockCorrections::append(
        block, QStringLiteral("编辑描述"), QStringLiteral("已更新"), context.newIdentifier);
    TimeBlockSuggestionApplicator::settleAfterMeaningfulCorrection(block);
    if (!trimmed.isEmpty())
        closeRecordingAfterExplicitDescription(flow, *index, now, context);
    return changedWith(wasWaiting ? SelectionMove::nextPendingAfter : SelectionMove::primary, id);
}

Outcome confirmBlock(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context)
{
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    confirmBlockInPlace(flow, *index, context);
    return changedWith(SelectionMove::nextPendingAfter, id);
}

Outcome settleHiddenBlock(
    TodayZedeRiviViewState& flow, const QUuid& id, const SettlePreset& preset, const Context& context)
{
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    TimeBlock& block = flow.blocks[*index];
    const TimeBlockState before = block.state;
    if (!block.endAt)
        block.endAt = flow.now;
    block.state = TimeBlockState::skipped;
    block.statusText = preset.statusText;
    block.confirmationOptions.clear();
    block.confirmationResult = preset.confirmationResult;
    block.note = preset.note;
    if (block.suggestion)
        block.suggestion->status = TimeBlockSuggestionStatus::rejected;
    block.isUserEdited = true;
    TimeBlockCorrections::append(block, preset.correctionTitle, block.title, context.newIdentifier);
    if (isWaiting(before) && preset.advancesPendingSelection)
        return changedWith(SelectionMove::nextPendingAfter, id);
    return changedWith(SelectionMove::clear, id);
}

Outcome classifyIdleBlock(
    TodayZedeRiviViewState& flow, const QUuid& id, const QString& classification, const Context& context)
{
    if (classification == QStringLiteral("跳过"))
        return settleHiddenBlock(flow, id, SettlePreset::skip(), context);
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    TimeBlock& block = flow.blocks[*index];
    // An answer given while the stretch is still open ends it there, as skipping does: a
    // confirmed block never stays open.
    if (!block.endAt)
        block.endAt = std::max(flow.now, block.startAt);
    block.title = classification;
    block.label = TimeBlockLabel::personal;
    block.state = TimeBlockState::confirmed;
    block.statusText = classification;
    block.isUserEdited = true;
    block.confirmationResult = QStringLiteral("已标记为「") + classification + QStringLiteral("」");
    if (block.suggestion)
        block.suggestion->status = TimeBlockSuggestionStatus::accepted;
    block.confirmationOptions.clear();
    block.note = QStringLiteral("这段离开电脑的时间已轻量补录。");
    const auto personal = std::find_if(flow.themes.begin(), flow.themes.end(),
        [](const Theme& t) { return t.name == QStringLiteral("个人 / 生活"); });
    block.theme = personal != flow.themes.end() ? *personal : DefaultTodayData::personalTheme();
    TimeBlockCorrections::append(block, QStringLiteral("补录 idle"), classification, context.newIdentifier);
    return changedWith(SelectionMove::primary, id);
}

Outcome updateBlockProjectAllocation(TodayZedeRiviViewState& flow, const QUuid& id,
    std::optional<QUuid> primaryThemeID, std::optional<QUuid> secondaryThemeID, double primaryFraction,
    const Context& context)
{
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    std::optional<Theme> primary;
    std::optional<Theme> secondary;
    if (primaryThemeID && !(primary = activeTheme(flow.themes, *primaryThemeID)))
        return {};
    if (secondaryThemeID && !(secondary = activeTheme(flow.themes, *secondaryThemeID)))
        return {};
    // A project is never shared with itself, and a second project needs a first.
    if (secondary && (!primary || secondary->id == primary->id))
        return {};
    const double share = primaryFraction >= 0.01 ? std::min(primaryFraction, 0.99) : 0.01;

    TimeBlock& block = flow.blocks[*index];
    const QString beforeText = allocationText(block);
    std::optional<TimeBlockProjectAllocation> newSecond;
    if (secondary)
        newSecond = TimeBlockProjectAllocation { *secondary, 1.0 - share };
    QString afterText;
    if (primary && secondary) {
        const long p = percent(share);
        afterText = primary->name + QStringLiteral(" %1%").arg(p) + QStringLiteral(" + ") + secondary->name
            + QStringLiteral(" %1%").arg(100 - p);
    } else if (primary) {
        afterText = primary->name;
    } else {
        afterText = QStringLiteral("未归类");
    }

    const std::optional<QUuid> previousPrimary
        = block.theme ? std::optional<QUuid>(block.theme->id) : std::nullopt;
    const std::optional<QUuid> newPrimary = primary ? std::optional<QUuid>(primary->id) : std::nullopt;
    const auto currentSecond = block.normalizedSecondaryProjectAllocation();
    const std::optional<QUuid> currentSecondID
        = currentSecond ? std::optional<QUuid>(currentSecond->theme.id) : std::nullopt;
    const std::optional<QUuid> newSecondID
        = newSecond ? std::optional<QUuid>(newSecond->theme.id) : std::nullopt;
    const double currentShare = currentSecond ? currentSecond->fraction : 0.0;
    const double newShare = newSecond ? newSecond->fraction : 0.0;
    if (previousPrimary == newPrimary && currentSecondID == newSecondID
        && std::abs(currentShare - newShare) <= 0.0001)
        return {};

    const bool wasWaiting = block.state == TimeBlockState::needsConfirmation;
    block.theme = primary;
    block.secondaryProjectAllocation = newSecond;
    block.note = QStringLiteral("Project 分配已设为「") + afterText + QStringLiteral("」。");
    TimeBlockCorrections::append(block, QStringLiteral("调整 Project 分配"),
        (beforeText.isEmpty() ? QStringLiteral("未归类") : beforeText) + arrow + afterText,
        context.newIdentifier);
    settleConfirming(block);

    Outcome o = changedWith(wasWaiting ? SelectionMove::nextPendingAfter : SelectionMove::primary, id);
    o.learning.push_back({ newPrimary, id, previousPrimary });
    return o;
}

Outcome updateBlockLabel(
    TodayZedeRiviViewState& flow, const QUuid& id, TimeBlockLabel label, const Context& context)
{
    if (!isSelectable(label) && label != TimeBlockLabel::unclear)
        return {};
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    TimeBlock& block = flow.blocks[*index];
    const QString before = labelText(block).value_or(QStringLiteral("未设置"));
    if (block.label == label && !block.customLabel)
        return {};
    const bool wasWaiting = block.state == TimeBlockState::needsConfirmation;
    const QString name = Json::enumName(label);
    block.label = label;
    block.customLabel.reset();
    block.note = QStringLiteral("Label 已设为 ") + name + QStringLiteral("。");
    TimeBlockCorrections::append(
        block, QStringLiteral("更换 Label"), before + arrow + name, context.newIdentifier);
    settleConfirming(block);
    return changedWith(wasWaiting ? SelectionMove::nextPendingAfter : SelectionMove::primary, id);
}

Outcome updateSelectedTimeBlockTheme(TodayZedeRiviViewState& flow, const std::set<QUuid>& selected,
    const std::optional<QUuid>& themeID, const Context& context)
{
    if (selected.empty())
        return {};
    std::optional<Theme> theme;
    if (themeID && !(theme = activeTheme(flow.themes, *themeID)))
        return {};
    const QString newName = theme ? theme->name : QStringLiteral("未归类");
    const std::optional<QUuid> newID = theme ? std::optional<QUuid>(theme->id) : std::nullopt;
    Outcome o;
    bool changedWaiting = false;
    for (TimeBlock& block : flow.blocks) {
        if (!selected.contains(block.id) || block.state == TimeBlockState::skipped)
            continue;
        const QString previousName = block.theme ? block.theme->name : QStringLiteral("未归类");
        const std::optional<QUuid> previousID
            = block.theme ? std::optional<QUuid>(block.theme->id) : std::nullopt;
        // By identifier: a new project may carry the name of an archived one.
        if (previousID == newID && !block.secondaryProjectAllocation)
            continue;
        block.theme = theme;
        block.secondaryProjectAllocation.reset();
        block.note = QStringLiteral("Project 已设为「") + newName + QStringLiteral("」。");
        TimeBlockCorrections::append(
            block, QStringLiteral("更换 Project"), previousName + arrow + newName, context.newIdentifier);
        changedWaiting = changedWaiting || isWaiting(block.state);
        settleConfirming(block);
        o.learning.push_back({ newID, block.id, previousID });
        o.changed = true;
    }
    if (!o.changed)
        return {};
    o.selection = changedWaiting ? SelectionMove::completeOrNormalize : SelectionMove::normalize;
    return o;
}

std::optional<QUuid> descriptionRequestID(const TimeBlock& block)
{
    if (!block.suggestion || block.suggestion->routeVersion != descriptionRoute
        || !block.suggestion->requestId)
        return std::nullopt;
    return Json::parseUuidText(block.suggestion->requestId->trimmed());
}

Outcome acceptSelectedTimeBlocks(
    TodayZedeRiviViewState& flow, const std::set<QUuid>& selected, const Context& context)
{
    Outcome o;
    for (size_t i = 0; i < flow.blocks.size(); ++i) {
        TimeBlock& block = flow.blocks[i];
        if (!selected.contains(block.id)
            || (block.state != TimeBlockState::needsConfirmation
                && block.state != TimeBlockState::mergeSuggested))
            continue;
        const auto usable = TimeBlockSuggestionApplicator::semanticSuggestion(block.suggestion);
        if (!usable || usable->status != TimeBlockSuggestionStatus::pending) {
            confirmBlockInPlace(flow, i, context);
            o.changed = true;
            continue;
        }
        const auto requestID = descriptionRequestID(block);
        const QString finalDescription = block.suggestion->proposedDescription;
        if (!TimeBlockSuggestionApplicator::apply(block, flow.themes, flow.now,
                TimeBlockSuggestionApplicationMode::userAcceptance, context.newIdentifier))
            continue;
        if (requestID)
            o.traces.push_back({ DescriptionTraceEntry::Outcome::accepted, *requestID, finalDescription });
        o.settledRequests.push_back(block.id);
        o.changed = true;
    }
    if (!o.changed)
        return {};
    o.selection = SelectionMove::completeOrNormalize;
    return o;
}

Outcome rejectSelectedTimeBlocks(
    TodayZedeRiviViewState& flow, const std::set<QUuid>& selected, const Context& context)
{
    Outcome o;
    for (TimeBlock& block : flow.blocks) {
        if (!selected.contains(block.id)
            || (block.state != TimeBlockState::needsConfirmation
                && block.state != TimeBlockState::mergeSuggested))
            continue;
        if (const auto requestID = descriptionRequestID(block))
            o.traces.push_back({ DescriptionTraceEntry::Outcome::rejected, *requestID, {} });
        if (!block.endAt)
            block.endAt = flow.now;
        block.state = TimeBlockState::skipped;
        block.statusText = QStringLiteral("已拒绝");
        block.confirmationOptions.clear();
        block.confirmationResult = QStringLiteral("已拒绝");
        if (block.suggestion)
            block.suggestion->status = TimeBlockSuggestionStatus::rejected;
        block.note = QStringLiteral("已拒绝，这个时间块不再显示。");
        block.isUserEdited = true;
        TimeBlockCorrections::append(block, QStringLiteral("拒绝"), block.title, context.newIdentifier);
        o.settledRequests.push_back(block.id);
        o.changed = true;
    }
    if (!o.changed)
        return {};
    o.selection = SelectionMove::completeOrNormalize;
    return o;
}

bool mergeBlock(
    TodayZedeRiviViewState& flow, const QUuid& source, const QUuid& target, const Context& context)
{
    const auto s = indexOf(flow.blocks, source);
    const auto t = indexOf(flow.blocks, target);
    if (!s || !t || source == target || !flow.blocks[*s].endAt || !flow.blocks[*t].endAt)
        return false;
    TimeBlock result = TimeBlockMergeRules::merged(
        flow.blocks[*s], flow.blocks[*t], context.calendar, context.newIdentifier);
    std::erase_if(flow.blocks, [&](const TimeBlock& b) { return b.id == source || b.id == target; });
    flow.blocks.push_back(std::move(result));
    TimelineOrder::sort(flow.blocks);
    return true;
}

Outcome mergeBlockWithPrevious(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context)
{
    const auto neighbour
        = TimeBlockMergeRules::mergeablePrevious(flow.blocks, id, context.day, flow.now, context.calendar);
    if (!neighbour || !mergeBlock(flow, id, neighbour->id, context))
        return {};
    return changedWith(SelectionMove::primary, neighbour->id);
}

Outcome mergeBlockWithNext(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context)
{
    const auto neighbour
        = TimeBlockMergeRules::mergeableNext(flow.blocks, id, context.day, flow.now, context.calendar);
    if (!neighbour || !mergeBlock(flow, id, neighbour->id, context))
        return {};
    return changedWith(SelectionMove::primary, neighbour->id);
}

Outcome mergeSelectedTimeBlocks(
    TodayZedeRiviViewState& flow, const std::set<QUuid>& ticked, const Context& context)
{
    if (!TimeBlockMergeRules::canMergeSelected(flow.blocks, ticked, flow.now))
        return {};
    const auto selected = TimeBlockSelectionModel::selectedBlocks(flow.blocks, ticked);
    if (selected.empty())
        return {};
    const QUuid target = selected.front().id;
    for (size_t i = 1; i < selected.size(); ++i)
        mergeBlock(flow, selected[i].id, target, context);
    return changedWith(SelectionMove::primary, target);
}

Outcome keepMergeSeparate(TodayZedeRiviViewState& flow, const QUuid& id, const Context& context)
{
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    TimeBlock& block = flow.blocks[*index];
    if (auto title = confirmedTitleInPlaceOfPending(block))
        block.title = *title;
    block.state = TimeBlockState::confirmed;
    block.statusText = QStringLiteral("保持分开");
    block.confirmationResult = QStringLiteral("已保持分开");
    if (block.suggestion)
        block.suggestion->status = TimeBlockSuggestionStatus::accepted;
    block.note = QStringLiteral("已保留为独立时间段。");
    block.isUserEdited = true;
    TimeBlockCorrections::append(block, QStringLiteral("保持分开"), block.title, context.newIdentifier);
    return changedWith(SelectionMove::primary, id);
}

std::optional<TimeBlockGranularityProfile> splitFallback(TimeBlockGranularityProfile granularity)
{
    switch (granularity) {
    case TimeBlockGranularityProfile::moreContinuous:
        return TimeBlockGranularityProfile::balanced;
    case TimeBlockGranularityProfile::balanced:
        return TimeBlockGranularityProfile::finer;
    case TimeBlockGranularityProfile::finer:
        break;
    }
    return std::nullopt;
}

std::vector<TimeBlock> automaticSplitPlan(
    const TimeBlock& block, const SplitPlanner& planner, const Context& context)
{
    if (!planner || !context.day.contains(block.startAt))
        return {};
    std::vector<TimeBlock> plan = planner(block, context.granularity);
    if (!plan.empty())
        return plan;
    if (const auto fallback = splitFallback(context.granularity))
        return planner(block, *fallback);
    return {};
}

Outcome automaticallySplitBlock(
    TodayZedeRiviViewState& flow, const QUuid& id, const SplitPlanner& planner, const Context& context)
{
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return {};
    const TimeBlock block = flow.blocks[*index];
    std::vector<TimeBlock> plan = TimeBlockMergeRules::undoPlan(block);
    const bool isUndo = !plan.empty();
    if (!isUndo)
        plan = automaticSplitPlan(block, planner, context);
    if (plan.empty())
        return {};
    for (TimeBlock& piece : plan) {
        piece.recoverableMergeBlocks.reset();
        piece.isUserEdited = true;
        if (!isUndo) {
            piece.state = TimeBlockState::needsConfirmation;
            piece.statusText = QStringLiteral("待确认");
            piece.note = QStringLiteral("已按本机活动恢复时间边界，等待确认。");
            piece.confirmationOptions.clear();
            piece.confirmationResult.reset();
            piece.suggestion.reset();
            piece.customLabel.reset();
        }
        TimeBlockCorrections::append(piece, isUndo ? QStringLiteral("拆分") : QStringLiteral("自动拆分"),
            TimeBlockCorrections::timeRangeText(
                piece.startAt, piece.endAt.value_or(piece.startAt), context.calendar),
            context.newIdentifier);
    }
    const QUuid first = plan.front().id;
    flow.blocks.erase(flow.blocks.begin() + static_cast<std::ptrdiff_t>(*index));
    for (TimeBlock& piece : plan)
        flow.blocks.push_back(std::move(piece));
    TimelineOrder::sort(flow.blocks);
    return changedWith(SelectionMove::primary, first);
}

std::optional<QUuid> createManualTimeBlock(
    TodayZedeRiviViewState& flow, const QDateTime& from, const QDateTime& to, const Context& context)
{
    const auto range = ManualTimeBlockCreationPolicy::selectedRange(from, to, context.day.closed());
    if (!range)
        return std::nullopt;
    for (const TimeBlock& b : flow.blocks) {
        if (b.state == TimeBlockState::skipped)
            continue;
        if (b.startAt < range->upper && b.endAt.value_or(flow.now) > range->lower)
            return std::nullopt;
    }
    TimeBlock block;
    block.id = context.newIdentifier ? context.newIdentifier() : randomIdentifier();
    block.startAt = range->lower;
    block.endAt = range->upper;
    block.label = TimeBlockLabel::unclear;
    block.state = TimeBlockState::needsConfirmation;
    block.confidence = ConfidenceLevel::high;
    block.isUserEdited = true;
    block.note = QStringLiteral("手动添加，请补充这段时间。");
    block.statusText = QStringLiteral("待确认");
    flow.blocks.push_back(block);
    TimelineOrder::sort(flow.blocks);
    return block.id;
}

bool updateTimeBlockBoundary(TodayZedeRiviViewState& flow, const QUuid& id, const QDateTime& startAt,
    const QDateTime& endAt, const Context& context)
{
    const auto index = indexOf(flow.blocks, id);
    if (!index)
        return false;
    TimeBlock& block = flow.blocks[*index];
    if (!block.endAt || !(endAt > startAt))
        return false;
    TimeBlockResizeEdge edge;
    QDateTime proposed;
    if (startAt == block.startAt && endAt != *block.endAt) {
        edge = TimeBlockResizeEdge::end;
        proposed = endAt;
    } else if (startAt != block.startAt && endAt == *block.endAt) {
        edge = TimeBlockResizeEdge::start;
        proposed = startAt;
    } else {
        return false;
    }
    std::vector<TimeBlockTimeRange> occupied;
    for (const TimeBlock& other : flow.blocks) {
        // A stored block that ends before it starts is no obstacle.
        if (other.id == id || other.state == TimeBlockState::skipped || !other.endAt
            || *other.endAt < other.startAt)
            continue;
        occupied.push_back({ other.startAt, *other.endAt });
    }
    const auto adjusted = TimeBlockBoundaryResizePolicy::adjustedRange(
        block.startAt, *block.endAt, edge, proposed, occupied, context.day.closed());
    if (!adjusted || adjusted->lower != startAt || adjusted->upper != endAt)
        return false;
    const QString before = hyphenRange(block.startAt, block.endAt, context.calendar);
    block.startAt = startAt;
    block.endAt = endAt;
    block.isUserEdited = true;
    block.note = QStringLiteral("已调整时间边界。");
    TimeBlockCorrections::append(block, QStringLiteral("调整时间"),
        before + arrow + hyphenRange(startAt, endAt, context.calendar), context.newIdentifier);
    TimelineOrder::sort(flow.blocks);
    return true;
}

} // namespace TimeBlockReviewOperations
