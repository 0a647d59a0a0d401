#include "core/insights/InsightProjection.h"

#include "core/DefaultTodayData.h"
#include "core/insights/InsightAnalysis.h"
#include "core/insights/InsightTime.h"
#include "core/text/ShownText.h"
#include "core/text/PerceivedCharacters.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

using InsightTime::durationText;

std::vector<QUuid> idsOf(const std::vector<TimeBlock>& blocks)
{
    std::vector<QUuid> ids;
    ids.reserve(blocks.size());
    for (const TimeBlock& block : blocks)
        ids.push_back(block.id);
    return ids;
}

void sortByStart(std::vector<TimeBlock>& blocks)
{
    std::stable_sort(blocks.begin(), blocks.end(), [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
}

double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

bool isSemanticallyComplete(const TimeBlock& block) { return block.theme && block.label != TimeBlockLabel::unclear; }

struct Group {
    QString key;
    std::vector<TimeBlock> blocks;
};

// Groups in order of first appearance; members keep their order.
template <typename Key>
std::vector<Group> groupBlocks(const std::vector<TimeBlock>& blocks, Key key)
{
    std::vector<Group> groups;
    std::unordered_map<QString, std::size_t> index;
    for (const TimeBlock& block : blocks) {
        const QString k = key(block);
        const auto [it, inserted] = index.try_emplace(k, groups.size());
        if (inserted)
            groups.push_back({ k, {} });
        groups[it->second].blocks.push_back(block);
    }
    return groups;
}

ThemeColorToken labelColor(TimeBlockLabel label)
{
    switch (label) {
    case TimeBlockLabel::coding:
    case TimeBlockLabel::design:
        return ThemeColorToken::focus;
    case TimeBlockLabel::research:
    case TimeBlockLabel::planning:
        return ThemeColorToken::research;
    case TimeBlockLabel::writing:
    case TimeBlockLabel::communication:
    case TimeBlockLabel::meeting:
    case TimeBlockLabel::marketing:
        return ThemeColorToken::communication;
    case TimeBlockLabel::admin:
    case TimeBlockLabel::personal:
    case TimeBlockLabel::breakTime:
        return ThemeColorToken::rest;
    case TimeBlockLabel::entertainment:
        return ThemeColorToken::deviate;
    case TimeBlockLabel::unclear:
        break;
    }
    return ThemeColorToken::unconfirmed;
}

QString labelGroupKey(const TimeBlock& block)
{
    if (block.customLabel) {
        const QString name = PerceivedCharacters::trimmed(block.customLabel->name);
        if (!name.isEmpty())
            return name;
    }
    if (block.label == TimeBlockLabel::unclear)
        return QStringLiteral("未标注");
    return Json::enumName(block.label);
}

std::vector<InsightDistributionItem> makeItems(const std::vector<Group>& groups, bool byProject, std::size_t limit,
    const QDateTime& now, const InsightRangeSelection& selection, InsightDataState state, const Calendar& calendar)
{
    std::vector<double> durations;
    durations.reserve(groups.size());
    double scale = groups.empty() ? 1 : 0;
    for (const Group& g : groups) {
        durations.push_back(InsightTime::duration(g.blocks, now, selection.startDate, selection.endDate));
        scale = std::max(scale, durations.back());
    }
    std::vector<InsightDistributionItem> items;
    items.reserve(groups.size());
    for (std::size_t i = 0; i < groups.size(); ++i) {
        std::vector<TimeBlock> blocks = groups[i].blocks;
        sortByStart(blocks);
        const TimeBlock& first = blocks.front();
        InsightDistributionItem item;
        if (byProject) {
            item.title = first.theme ? first.theme->name : QStringLiteral("未归类");
            item.id = QStringLiteral("direction-")
                + (first.theme ? Json::uuidText(first.theme->id) : QStringLiteral("unassigned"));
            item.colorToken = first.theme ? first.theme->colorToken : ThemeColorToken::unconfirmed;
            if (first.theme)
                item.projectID = first.theme->id;
        } else {
            item.title = groups[i].key;
            item.id = QStringLiteral("label-") + groups[i].key;
            item.colorToken = labelColor(first.label);
        }
        item.detail = durationText(durations[i]);
        item.durationSeconds = std::max(1, InsightTime::rounded(durations[i]));
        item.blockCount = static_cast<int>(blocks.size());
        // Only zero-length blocks: every bar stays empty rather than dividing by zero.
        item.progress = scale > 0 ? durations[i] / scale : 0;
        item.sourceTarget = InsightSourceTarget::ofBlocks(idsOf(blocks));
        item.sourceRangeText = InsightTime::rangeText(blocks, now, selection, calendar);
        item.sourceLabel = item.title + QStringLiteral(" · %1 段 · ").arg(blocks.size()) + item.sourceRangeText;
        item.uncertaintyState = state;
        items.push_back(std::move(item));
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        if (a.progress != b.progress)
            return a.progress > b.progress;
        return a.title < b.title;
    });
    if (items.size() > limit)
        items.resize(limit);
    return items;
}

QString projectKey(const TimeBlock& block)
{
    return block.theme ? Json::uuidText(block.theme->id) : QString();
}

QString actualLabel(const InsightRangeSelection& s)
{
    const bool current = s.containsNow();
    if (s.kind == InsightRange::day)
        return current ? QStringLiteral("实际") : QStringLiteral("这一天实际");
    return current ? QStringLiteral("本周实际") : QStringLiteral("这一周实际");
}

InsightIntentRow intentRow(const Direction& direction, double actual, const std::vector<QUuid>& blockIDs,
    const QString& sourceRangeText, const InsightRangeSelection& selection, InsightDataState state)
{
    InsightIntentRow row;
    row.id = Json::uuidText(direction.id);
    row.title = direction.name;
    row.colorToken = direction.colorToken;
    row.actualSeconds = std::max(0, InsightTime::rounded(actual));
    row.sourceTarget = InsightSourceTarget::ofDirection(direction.id, blockIDs);
    row.sourceRangeText = sourceRangeText;
    row.uncertaintyState = state;
    const QString a = durationText(actual);
    const QString n = QString::number(blockIDs.size());
    const bool current = selection.containsNow();
    if (!direction.expectation) {
        row.meta = QStringLiteral("无预期 · 实际 ") + a;
        row.delta = QStringLiteral("无预期");
        row.progress = clamp01(actual / 7200);
        row.sourceLabel = direction.name + QStringLiteral(" · ") + n + QStringLiteral(" 段");
        return row;
    }
    const DirectionExpectation& e = *direction.expectation;
    row.expectationText = e.summary();
    if (selection.kind == InsightRange::day && e.period == ExpectationPeriod::weekly) {
        row.delta = current ? QStringLiteral("今日不比较") : QStringLiteral("这一天不比较");
        row.meta = QStringLiteral("本周预期 · ") + (current ? QStringLiteral("今日实际") : QStringLiteral("这一天实际"))
            + QLatin1Char(' ') + a;
        row.progress = clamp01(actual / 7200);
        row.expectationPeriod = OnlineInsightExpectationPeriod::weekly;
        row.sourceLabel = direction.name + QStringLiteral(" · ") + actualLabel(selection) + QLatin1Char(' ') + a;
        return row;
    }
    const qint64 minutes = e.unit == ExpectationUnit::minute ? e.value : e.value * 60;
    const int days = selection.kind == InsightRange::week && e.period == ExpectationPeriod::daily
        ? selection.includedDayCount()
        : 1;
    const double expected = std::max<double>(double(minutes) * days, 1) * 60;
    const QString kind = e.kind == ExpectationKind::invest ? QStringLiteral("希望") : QStringLiteral("上限");
    const QString phrase = selection.kind == InsightRange::week && e.period == ExpectationPeriod::daily
        ? QStringLiteral("每天") + kind + QLatin1Char(' ') + durationText(double(minutes) * 60) + QStringLiteral(" × ")
            + QString::number(days) + QStringLiteral("天")
        : kind + QLatin1Char(' ') + durationText(expected);
    row.meta = phrase + QStringLiteral(" · ") + actualLabel(selection) + QLatin1Char(' ') + a;
    row.progress = clamp01(actual / expected);
    row.expectationPeriod = e.period == ExpectationPeriod::daily ? OnlineInsightExpectationPeriod::daily
                                                                 : OnlineInsightExpectationPeriod::weekly;
    const double diff = actual - expected;
    const bool boundary = e.kind == ExpectationKind::boundary;
    if (std::abs(diff) < 60) {
        row.delta = boundary ? QStringLiteral("未超过上限") : QStringLiteral("接近预期");
        row.deltaTone = InsightDeltaTone::muted;
    } else if (diff < 0) {
        row.delta = boundary ? QStringLiteral("未超过上限") : QStringLiteral("比预期少 ") + durationText(-diff);
        row.deltaTone = boundary ? InsightDeltaTone::muted : InsightDeltaTone::secondary;
    } else {
        row.delta = QStringLiteral("比预期多 ") + durationText(diff);
        row.deltaTone = boundary ? InsightDeltaTone::warning : InsightDeltaTone::secondary;
    }
    row.sourceLabel = direction.name + QStringLiteral(" · ") + n + QStringLiteral(" 段 · ") + row.delta;
    return row;
}

bool isPending(const TimeBlock& block) { return InsightAnalysisBuilder::isPending(block); }

QString pendingFactText(const TimeBlock& block, const QDateTime& now, const InsightRangeSelection& selection,
    const Calendar& calendar)
{
    const QDateTime start = std::max(selection.startDate, block.startAt);
    const QDateTime end = std::min(selection.endDate, block.endAt.value_or(now));
    return InsightTime::intervalText(start, end, selection, calendar) + QStringLiteral(" · ")
        + InsightProjection::shownTitle(block.title);
}

std::vector<InsightFact> makeRhythmFacts(InsightDataState state, const std::vector<TimeBlock>& pending,
    const std::vector<InsightIntentRow>& rows, const std::optional<InsightStableObservation>& observation,
    const std::vector<InsightDistributionItem>& items, const QDateTime& now, const InsightRangeSelection& selection,
    const Calendar& calendar)
{
    std::vector<InsightFact> facts;
    if (state == InsightDataState::ready) {
        const auto row = std::find_if(
            rows.begin(), rows.end(), [](const auto& r) { return r.delta.contains(QStringLiteral("比预期")); });
        if (row != rows.end())
            facts.push_back({ QStringLiteral("expectation-") + row->id, row->title + QLatin1Char(' ') + row->delta,
                QStringLiteral("来源：") + row->sourceLabel, row->colorToken, row->sourceTarget, row->sourceLabel,
                row->sourceRangeText, InsightDataState::ready });
    }
    if (observation)
        facts.push_back({ QStringLiteral("stable-") + observation->sourceLabel,
            observation->heading + QStringLiteral("：") + observation->detail,
            QStringLiteral("来源：") + observation->timeRangeText, ThemeColorToken::focus, observation->sourceTarget,
            observation->sourceLabel, observation->timeRangeText, state });
    if (!pending.empty()) {
        const QString n = QString::number(pending.size());
        facts.push_back({ QStringLiteral("pending"), QStringLiteral("还有 ") + n + QStringLiteral(" 段未确认，洞察可能不完整"),
            QStringLiteral("来源：时间流里的待确认 Time Blocks"), ThemeColorToken::unconfirmed,
            InsightSourceTarget::ofBlocks(idsOf(pending)), QStringLiteral("未确认 · ") + n + QStringLiteral(" 段"),
            InsightTime::rangeText(pending, now, selection, calendar), state });
    }
    if (facts.empty() && !items.empty()) {
        const auto& item = items.front();
        facts.push_back({ QStringLiteral("flow-") + item.id, QStringLiteral("记录最多的方向是 ") + item.title,
            QStringLiteral("来源：") + item.sourceLabel, item.colorToken, item.sourceTarget, item.sourceLabel,
            item.sourceRangeText, state });
    }
    if (facts.size() > 3)
        facts.resize(3);
    return facts;
}

} // namespace

QString InsightProjection::shownTitle(const QString& title)
{
    // A block's title may be a captured window title: kept as far as a line shows it.
    const QString joined = ShownText::bounded(title).simplified();
    return joined == QStringLiteral("切换较多") ? QStringLiteral("待确认") : joined;
}

std::vector<InsightIntentRow> InsightProjection::makeIntentRows(const std::vector<TimeBlock>& blocks,
    const std::vector<Direction>& directions, const std::vector<InsightDistributionItem>& directionItems,
    const QDateTime& now, const InsightRangeSelection& selection, InsightDataState dataState, const Calendar& calendar)
{
    const std::vector<Group> groups = groupBlocks(blocks, projectKey);
    std::unordered_map<QString, const Group*> byProject;
    for (const Group& g : groups) {
        if (!g.key.isEmpty())
            byProject.emplace(g.key, &g);
    }
    std::vector<QString> handled;
    const auto isHandled = [&](const QString& key) { return std::find(handled.begin(), handled.end(), key) != handled.end(); };
    std::vector<InsightIntentRow> rows;
    for (const Direction& direction : directions) {
        if (direction.kind == DirectionKind::pending)
            continue;
        std::vector<TimeBlock> own;
        const QString key = Json::uuidText(direction.id);
        if (const auto found = byProject.find(key); found != byProject.end() && !found->second->blocks.empty()) {
            own = found->second->blocks;
            handled.push_back(key);
        } else {
            const Group* match = nullptr;
            int matches = 0;
            for (const Group& g : groups) {
                if (!g.key.isEmpty() && g.blocks.front().theme->name == direction.name) {
                    match = &g;
                    ++matches;
                }
            }
            if (matches == 1) {
                own = match->blocks;
                handled.push_back(match->key);
            }
        }
        sortByStart(own);
        const double actual = InsightTime::duration(own, now, selection.startDate, selection.endDate);
        if (actual <= 0 && !direction.expectation)
            continue;
        rows.push_back(intentRow(direction, actual, idsOf(own), InsightTime::rangeText(own, now, selection, calendar),
            selection, dataState));
    }
    for (const auto& item : directionItems) {
        if (!item.projectID || isHandled(Json::uuidText(*item.projectID)))
            continue;
        InsightIntentRow row;
        row.id = QStringLiteral("actual-") + Json::uuidText(*item.projectID);
        row.title = item.title;
        row.meta = QStringLiteral("无预期 · 实际 ") + item.detail;
        row.delta = QStringLiteral("无预期");
        row.colorToken = item.colorToken;
        row.progress = item.progress;
        row.actualSeconds = item.durationSeconds;
        row.deltaTone = InsightDeltaTone::muted;
        row.sourceTarget = item.sourceTarget;
        row.sourceLabel = item.sourceLabel;
        row.sourceRangeText = item.sourceRangeText;
        row.uncertaintyState = dataState;
        rows.push_back(std::move(row));
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.progress > b.progress; });
    if (rows.size() > 5)
        rows.resize(5);
    return rows;
}

InsightIntentRow InsightProjection::weakenedIntentRow(const InsightIntentRow& row)
{
    if (!(row.delta.contains(QStringLiteral("比预期")) || row.delta == QStringLiteral("接近预期")
            || row.delta == QStringLiteral("未超过上限")))
        return row;
    InsightIntentRow weakened = row;
    weakened.delta = QStringLiteral("结论先保留");
    weakened.deltaTone = InsightDeltaTone::muted;
    weakened.sourceLabel
        = row.title + QStringLiteral(" · %1 段 · 结论先保留").arg(row.contributingBlockIDs().size());
    return weakened;
}

std::optional<InsightStableObservation> InsightProjection::makeStableObservation(const std::vector<TimeBlock>& blocks,
    const std::vector<ProjectedFocusSession>& focusSessions, const QDateTime& now,
    const InsightRangeSelection& selection, InsightDataState dataState, const Calendar& calendar)
{
    if (!focusSessions.empty()) {
        const ProjectedFocusSession* best = nullptr;
        double bestDuration = -1;
        for (const auto& s : focusSessions) {
            const double d = InsightTime::focusDuration(s.session, now, selection);
            if (d > bestDuration) {
                best = &s;
                bestDuration = d;
            }
        }
        const FocusTimelineSession& session = best->session;
        const bool manual = session.manualSession() != nullptr;
        const QDateTime start = session.startedAt();
        const QDateTime end = session.endedAt().value_or(now);
        InsightStableObservation o;
        o.kind = InsightStableObservation::Kind::focusSession;
        o.heading = QStringLiteral("Focus Session");
        o.detail = durationText(bestDuration) + QStringLiteral(" · ")
            + (manual ? QStringLiteral("手动开始") : QStringLiteral("自动识别"));
        o.durationSeconds = std::max(1, InsightTime::rounded(bestDuration));
        o.timeRangeText = InsightTime::intervalText(
            std::max(selection.startDate, start), std::min(selection.endDate, end), selection, calendar);
        o.evidenceItems.push_back(QStringLiteral("Focus Share %1%").arg(std::llround(best->focusShare * 100)));
        o.evidenceItems.push_back(QStringLiteral("%1 次切换").arg(best->switchCount));
        if (!best->labelDistribution.empty())
            o.evidenceItems.push_back(best->labelDistribution.front().name);
        if (!best->apps.empty())
            o.evidenceItems.push_back(best->apps.front().name);
        o.evidence = QStringList(o.evidenceItems.begin(), o.evidenceItems.end()).join(QStringLiteral(" · "));
        o.sourceTarget = InsightSourceTarget::ofFocusSession(session.id());
        o.sourceLabel = QStringLiteral("Focus Session · ") + DefaultTodayData::timeString(start, calendar);
        o.focusSource = manual ? InsightFocusSource::manual : InsightFocusSource::inferred;
        o.uncertaintyState = dataState;
        return o;
    }
    const TimeBlock* best = nullptr;
    double bestDuration = -1;
    for (const TimeBlock& block : blocks) {
        if (block.state == TimeBlockState::idle || block.state == TimeBlockState::recording
            || block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::mergeSuggested)
            continue;
        if (std::find(block.confirmationOptions.begin(), block.confirmationOptions.end(), QStringLiteral("跳过"))
            != block.confirmationOptions.end())
            continue;
        const double d = InsightTime::blockDuration(block, now, selection.startDate, selection.endDate);
        if (d > bestDuration) {
            best = &block;
            bestDuration = d;
        }
    }
    if (!best)
        return std::nullopt;
    InsightStableObservation o;
    o.kind = InsightStableObservation::Kind::continuousTimeBlock;
    o.heading = QStringLiteral("较连续的时间块");
    const QString title = shownTitle(best->title);
    o.detail = title + QStringLiteral(" · ") + durationText(bestDuration);
    o.durationSeconds = std::max(1, InsightTime::rounded(bestDuration));
    o.timeRangeText = InsightTime::intervalText(std::max(selection.startDate, best->startAt),
        std::min(selection.endDate, best->endAt.value_or(now)), selection, calendar);
    for (const Evidence& e : best->evidence) {
        if ((e.kind == EvidenceKind::app || e.kind == EvidenceKind::switchFrequency) && o.evidenceItems.size() < 3)
            o.evidenceItems.push_back(ShownText::bounded(e.title));
    }
    if (o.evidenceItems.empty())
        o.evidenceItems.push_back(QStringLiteral("已整理 Time Block"));
    o.evidence = QStringList(o.evidenceItems.begin(), o.evidenceItems.end()).join(QStringLiteral(" · "));
    o.sourceTarget = InsightSourceTarget::ofBlock(best->id);
    o.sourceLabel = title + QStringLiteral(" · ") + DefaultTodayData::timeString(best->startAt, calendar);
    o.uncertaintyState = dataState;
    return o;
}

InsightProjection InsightProjection::make(
    const InsightRangeSnapshot& snapshot, const DirectionViewState& direction, const Calendar& calendar)
{
    InsightProjection p;
    const InsightRangeSelection& s = snapshot.selection;
    p.selection = s;
    p.range = s.kind;
    p.date = s.anchorDate;
    p.dateTitle = s.title();
    const QDateTime now = std::min(s.endDate, s.now);

    std::vector<TimeBlock> blocks;
    blocks.reserve(snapshot.blocks.size());
    for (const TimeBlock& block : snapshot.blocks) {
        if (block.state != TimeBlockState::skipped && block.startAt < s.endDate && block.endAt.value_or(now) > s.startDate)
            blocks.push_back(block);
    }
    sortByStart(blocks);
    std::vector<ProjectedFocusSession> sessions;
    for (const auto& session : snapshot.focusSessions) {
        if (session.session.startedAt() < s.endDate && session.session.endedAt().value_or(now) > s.startDate)
            sessions.push_back(session);
    }
    std::vector<TimeBlock> pending;
    for (const TimeBlock& block : blocks) {
        if (isPending(block))
            pending.push_back(block);
    }
    const int n = static_cast<int>(blocks.size());
    p.blockCount = n;
    p.pendingCount = static_cast<int>(pending.size());
    p.pendingRatio = n > 0 ? double(p.pendingCount) / n : 0;
    const double recorded = InsightTime::duration(blocks, now, s.startDate, s.endDate);
    const int complete = static_cast<int>(std::count_if(blocks.begin(), blocks.end(), isSemanticallyComplete));
    const double semanticRatio = n > 0 ? double(complete) / n : 0;
    if (n < 3)
        p.dataState = InsightDataState::insufficient;
    else if (p.pendingRatio > 0.3)
        p.dataState = recorded >= 1800 ? InsightDataState::materialUncertainty : InsightDataState::insufficient;
    else if (recorded < 1800)
        p.dataState = InsightDataState::insufficient;
    else if (semanticRatio < 0.5)
        p.dataState = InsightDataState::materialUncertainty;
    else
        p.dataState = InsightDataState::ready;
    p.hasSemanticUncertainty = n > 0 && semanticRatio < 0.5;

    p.directionItems = makeItems(groupBlocks(blocks, projectKey), true, 6, now, s, p.dataState, calendar);
    p.labelItems = makeItems(groupBlocks(blocks, labelGroupKey), false, 7, now, s, p.dataState, calendar);
    p.intentRows = makeIntentRows(blocks, direction.directions, p.directionItems, now, s, p.dataState, calendar);
    if (p.dataState == InsightDataState::materialUncertainty) {
        for (auto& row : p.intentRows)
            row = weakenedIntentRow(row);
    }
    p.stableObservation = makeStableObservation(blocks, sessions, now, s, p.dataState, calendar);
    p.expectationCount = static_cast<int>(std::count_if(direction.directions.begin(), direction.directions.end(),
        [](const Direction& d) { return d.expectation.has_value(); }));
    p.focusSessionCount = static_cast<int>(sessions.size());
    p.incompleteSemanticCount = n - complete;
    p.isDayEndEnhanced = p.dataState == InsightDataState::ready && s.kind == InsightRange::day && s.containsNow()
        && calendar.fields(s.now).hour > 20;
    p.analysis = InsightAnalysisBuilder::make({ blocks, sessions, s, p.directionItems, p.labelItems, p.intentRows,
                                                  p.stableObservation, p.dataState, now },
        calendar);
    p.rhythmFacts
        = makeRhythmFacts(p.dataState, pending, p.intentRows, p.stableObservation, p.directionItems, now, s, calendar);
    if (!p.directionItems.empty())
        p.summaryFacts.push_back(QStringLiteral("主要方向是 ") + p.directionItems.front().title + QStringLiteral("，共 ")
            + p.directionItems.front().detail + QStringLiteral("。"));
    if (!p.labelItems.empty())
        p.summaryFacts.push_back(QStringLiteral("最多的 Label 是 ") + p.labelItems.front().title + QStringLiteral("，共 ")
            + p.labelItems.front().detail + QStringLiteral("。"));
    p.summaryFacts.push_back(p.pendingCount == 0 ? p.rangeLabel() + QStringLiteral("没有待确认时间块。")
                                                 : QStringLiteral("还有 %1 段未确认。").arg(p.pendingCount));
    if (pending.empty())
        p.pendingFacts.push_back(QStringLiteral("没有待确认时间块。"));
    for (std::size_t i = 0; i < pending.size() && i < 3; ++i)
        p.pendingFacts.push_back(pendingFactText(pending[i], now, s, calendar));
    p.allBlocksSourceTarget = InsightSourceTarget::ofBlocks(idsOf(blocks));
    p.pendingSourceTarget = InsightSourceTarget::ofBlocks(idsOf(pending));
    for (const TimeBlock& block : blocks)
        p.sourceDatesByID[block.id] = block.startAt;
    for (const auto& session : sessions)
        p.sourceDatesByID[session.session.id()] = session.session.startedAt();
    return p;
}

bool InsightProjection::isToday() const { return range == InsightRange::day && selection.containsNow(); }

QString InsightProjection::rangeLabel() const
{
    if (range == InsightRange::day)
        return isToday() ? QStringLiteral("今天") : QStringLiteral("这一天");
    return selection.containsNow() ? QStringLiteral("本周") : QStringLiteral("这一周");
}

QString InsightProjection::sourceSummaryLabel() const
{
    if (range == InsightRange::day)
        return isToday() ? QStringLiteral("今日时间流") : QStringLiteral("这一天的时间流");
    return selection.containsNow() ? QStringLiteral("本周时间流") : QStringLiteral("这一周的时间流");
}

QString InsightProjection::todaySentence() const
{
    const QString r = rangeLabel();
    switch (dataState) {
    case InsightDataState::insufficient:
        return r + QStringLiteral("记录还不够多，先保留时间流。");
    case InsightDataState::materialUncertainty:
        if (!hasSemanticUncertainty)
            return r + QStringLiteral("已有足够记录，但 %1 段仍未确认，洞察先保持轻量。").arg(pendingCount);
        if (pendingRatio > 0.3)
            return r + QStringLiteral("已有足够记录，但仍有未确认时间和未标注的 Project / Label，洞察先保持轻量。");
        return r + QStringLiteral("已有足够记录，但一些 Project / Label 仍未标注，洞察先保持轻量。");
    case InsightDataState::ready:
        break;
    }
    QStringList titles;
    for (std::size_t i = 0; i < directionItems.size() && i < 2; ++i)
        titles << directionItems[i].title;
    const QString joined = titles.join(QStringLiteral(" 和 "));
    const QString flow = joined.isEmpty() ? QStringLiteral("已有记录") : QStringLiteral("主要流向了 ") + joined;
    if (isDayEndEnhanced)
        return QStringLiteral("今天的时间") + flow + QStringLiteral("，这是基于已整理数据的日终收束。");
    return r + QStringLiteral("的时间") + flow + QStringLiteral("，当前记录已经可以形成初步理解。");
}

QString InsightProjection::todayCaveat() const
{
    if (isDayEndEnhanced && pendingCount > 0)
        return QStringLiteral("日终理解仍在同一页面；未确认来源会继续限制结论。");
    if (isDayEndEnhanced)
        return QStringLiteral("日终理解仍在同一页面；这个判断基于已整理的 Time Blocks 和可用 Focus 数据。");
    if (hasSemanticUncertainty && pendingRatio > 0.3)
        return QStringLiteral("未确认时间和未标注的 Project / Label 会限制结论，复杂修正仍回到时间流。");
    if (hasSemanticUncertainty)
        return QStringLiteral("未标注的 Project / Label 会限制结论；时间分布仍按事实保留。");
    if (dataState == InsightDataState::materialUncertainty)
        return QStringLiteral("未确认时间会影响结论，复杂修正仍回到时间流。");
    return QStringLiteral("这个判断基于") + rangeLabel() + QStringLiteral("可见的 Time Blocks、方向预期和独立 Focus Sessions。");
}

std::optional<QDateTime> InsightProjection::sourceDate(const InsightSourceTarget& target) const
{
    using K = InsightSourceTarget::Kind;
    switch (target.kind) {
    case K::day:
        return target.day;
    case K::timeBlock:
    case K::focusSession:
        if (const auto found = sourceDatesByID.find(target.id); found != sourceDatesByID.end())
            return found->second;
        return std::nullopt;
    case K::timeBlocks:
    case K::direction:
        break;
    }
    std::optional<QDateTime> earliest;
    for (const QUuid& id : target.blockIDs) {
        if (const auto found = sourceDatesByID.find(id); found != sourceDatesByID.end()) {
            if (!earliest || found->second < *earliest)
                earliest = found->second;
        }
    }
    return earliest;
}

std::optional<InsightSource> InsightProjection::source(const QString& f) const
{
    if (f == QStringLiteral("stable")) {
        if (stableObservation)
            return InsightSource { stableObservation->sourceTarget, stableObservation->sourceLabel };
    } else if (f == QStringLiteral("pending")) {
        if (pendingCount >= 1)
            return InsightSource { pendingSourceTarget, QStringLiteral("未确认 · %1 段").arg(pendingCount) };
    } else if (f == QStringLiteral("semanticUncertainty")) {
        return InsightSource { allBlocksSourceTarget, sourceSummaryLabel() };
    }
    if (f == QStringLiteral("stable") || f == QStringLiteral("pending"))
        return std::nullopt;
    qsizetype i = 0;
    while (i < f.size() && f[i] == QLatin1Char(':'))
        ++i;
    const qsizetype colon = f.indexOf(QLatin1Char(':'), i);
    if (colon < 0)
        return std::nullopt;
    const QString prefix = f.mid(i, colon - i);
    const QString number = f.mid(colon + 1);
    if (number.isEmpty())
        return std::nullopt;
    qsizetype digitsFrom = (number[0] == QLatin1Char('+') || number[0] == QLatin1Char('-')) ? 1 : 0;
    if (digitsFrom == number.size())
        return std::nullopt;
    for (qsizetype k = digitsFrom; k < number.size(); ++k) {
        if (number[k] < QLatin1Char('0') || number[k] > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qint64 index = number.toLongLong(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    const auto at = [index](const auto& list) -> std::optional<InsightSource> {
        if (index >= static_cast<qint64>(list.size()))
            return std::nullopt;
        return InsightSource { list[index].sourceTarget, list[index].sourceLabel };
    };
    if (prefix == QStringLiteral("analysis"))
        return at(analysis.facts);
    if (prefix == QStringLiteral("direction"))
        return at(directionItems);
    if (prefix == QStringLiteral("label"))
        return at(labelItems);
    if (prefix == QStringLiteral("expectation")) {
        std::vector<InsightIntentRow> rows;
        for (const auto& row : intentRows) {
            if (row.expectationPeriod && row.expectationText)
                rows.push_back(row);
        }
        return at(rows);
    }
    return std::nullopt;
}
