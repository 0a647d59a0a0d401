#include "core/insights/InsightAnalysis.h"

#include "core/DefaultTodayData.h"
#include "core/insights/InsightTime.h"
#include "core/summary/CoveredTime.h"
#include "core/text/PerceivedCharacters.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace InsightAnalysisBuilder {

namespace {

qint64 ms(const QDateTime& t) { return t.toMSecsSinceEpoch(); }

int intervalSeconds(const QDateTime& start, const QDateTime& end, const QDateTime& from, const QDateTime& to)
{
    const double s = InsightTime::seconds(std::max(start, from), std::min(end, to));
    return s > 0 ? InsightTime::rounded(s) : 0;
}

QString text(int seconds) { return durationText(seconds); }

// The key whose blocks cover the most seconds; an equal weight keeps the key met first.
std::optional<QString> primaryValue(const std::vector<TimeBlock>& blocks, const QDateTime& from, const QDateTime& to,
    QString (*key)(const TimeBlock&))
{
    if (blocks.empty())
        return std::nullopt;
    std::vector<std::pair<QString, std::vector<TimeBlock>>> groups;
    for (const TimeBlock& block : blocks) {
        const QString k = key(block);
        auto found = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == k; });
        if (found == groups.end())
            groups.push_back({ k, { block } });
        else
            found->second.push_back(block);
    }
    std::optional<QString> best;
    int bestWeight = -1;
    for (const auto& [k, members] : groups) {
        const int weight = seconds(members, from, to);
        if (weight > bestWeight) {
            best = k;
            bestWeight = weight;
        }
    }
    return best;
}

QString projectKey(const TimeBlock& block) { return block.theme ? block.theme->name : QStringLiteral("未归类"); }

QString labelKey(const TimeBlock& block)
{
    if (block.customLabel)
        return block.customLabel->name;
    return timelineLabelText(block).value_or(QStringLiteral("未标注"));
}

std::optional<QString> longestIntervalText(const std::vector<TimeBlock>& blocks,
    const std::vector<const ProjectedFocusSession*>& sessions, const QDateTime& from, const QDateTime& to,
    const QDateTime& now)
{
    int bestSession = -1;
    for (const ProjectedFocusSession* session : sessions) {
        const int measure = intervalSeconds(
            session->session.startedAt(), session->session.endedAt().value_or(now), from, to);
        bestSession = std::max(bestSession, measure);
    }
    if (bestSession >= 1)
        return QStringLiteral("Focus ") + text(bestSession);
    int bestBlock = -1;
    for (const TimeBlock& block : blocks) {
        if (isPending(block) || block.state == TimeBlockState::idle || block.state == TimeBlockState::recording)
            continue;
        bestBlock = std::max(bestBlock, intervalSeconds(block.startAt, block.endAt.value_or(now), from, to));
    }
    if (bestBlock >= 0)
        return QStringLiteral("Time Block ") + text(bestBlock);
    return std::nullopt;
}

bool isCurrent(const InsightRangeSelection& s) { return s.containsNow(); }

QString rangeWord(const InsightRangeSelection& s)
{
    if (s.kind == InsightRange::week)
        return isCurrent(s) ? QStringLiteral("本周") : QStringLiteral("这一周");
    return isCurrent(s) ? QStringLiteral("今天") : QStringLiteral("这一天");
}

QString dayLabel(const QDateTime& date, const InsightRangeSelection& selection, const Calendar& calendar)
{
    if (selection.kind == InsightRange::day)
        return isCurrent(selection) ? QStringLiteral("今天") : QStringLiteral("这一天");
    return calendar.format(date, QStringLiteral("M月d日 · EEE"), "zh_CN");
}

bool isVerdict(const QString& delta)
{
    return delta.contains(QStringLiteral("比预期")) || delta == QStringLiteral("接近预期")
        || delta == QStringLiteral("未超过上限");
}

std::vector<QUuid> idsOf(const std::vector<TimeBlock>& blocks)
{
    std::vector<QUuid> ids;
    ids.reserve(blocks.size());
    for (const TimeBlock& block : blocks)
        ids.push_back(block.id);
    return ids;
}

const InsightDailySummary* largestDay(const std::vector<InsightDailySummary>& days)
{
    const InsightDailySummary* best = nullptr;
    for (const auto& day : days) {
        if (day.durationSeconds >= 1 && (!best || day.durationSeconds > best->durationSeconds))
            best = &day;
    }
    return best;
}

struct Totals {
    int total = 0;
    int overlap = 0;
    int pending = 0;
    std::vector<TimeBlock> pendingBlocks;
    int activeDays = 0;
};

std::vector<InsightAnalysisMetric> makeMetrics(const Input& in, const Totals& t,
    const std::vector<InsightDailySummary>& days)
{
    using D = InsightAnalysisDimension;
    std::vector<InsightAnalysisMetric> metrics;
    metrics.push_back({ QStringLiteral("recorded"), QStringLiteral("已记录"), text(t.total), std::nullopt, D::coverage });
    if (in.selection.kind == InsightRange::week) {
        metrics.push_back({ QStringLiteral("active-days"), QStringLiteral("有记录日"),
            QStringLiteral("%1 / %2").arg(t.activeDays).arg(days.size()), std::nullopt, D::coverage });
        metrics.push_back({ QStringLiteral("active-day-average"), QStringLiteral("有记录日均"),
            text(t.activeDays > 0 ? t.total / t.activeDays : 0), std::nullopt, D::rhythm });
    } else {
        metrics.push_back({ QStringLiteral("blocks"), QStringLiteral("时间块"), QString::number(in.blocks.size()),
            std::nullopt, D::coverage });
        if (!days.empty() && days.front().evidenceSpan)
            metrics.push_back({ QStringLiteral("evidence-span"), QStringLiteral("记录跨度"), *days.front().evidenceSpan,
                std::nullopt, D::rhythm });
    }
    if (t.overlap > 0)
        metrics.push_back({ QStringLiteral("overlap"), QStringLiteral("重叠记录"), text(t.overlap),
            QStringLiteral("已去重"), D::uncertainty });
    metrics.push_back({ QStringLiteral("pending"), QStringLiteral("待确认"),
        QString::number(t.pendingBlocks.size()) + QStringLiteral(" 段"),
        t.pendingBlocks.empty() ? std::nullopt : std::optional(text(t.pending)), D::uncertainty });
    return metrics;
}

std::vector<InsightAnalysisFact> makeFacts(const Input& in, const Totals& t,
    const std::vector<InsightDailySummary>& days)
{
    using D = InsightAnalysisDimension;
    using B = InsightComparisonBasis;
    const InsightDataState state = in.dataState;
    const QString word = rangeWord(in.selection);
    const InsightSourceTarget all = InsightSourceTarget::ofBlocks(idsOf(in.blocks));
    const QString seconds = QStringLiteral("seconds");
    std::vector<InsightAnalysisFact> facts;
    facts.push_back({ QStringLiteral("coverage-recorded"), D::coverage,
        word + QStringLiteral("记录 ") + text(t.total) + QStringLiteral("，共 ") + QString::number(in.blocks.size())
            + QStringLiteral(" 段 Time Block"),
        t.total, seconds, B::selectedRange, word, all, word + QStringLiteral("时间流"), state });
    const bool week = in.selection.kind == InsightRange::week;
    if (week) {
        facts.push_back({ QStringLiteral("coverage-days"), D::coverage,
            word + QStringLiteral(" %1 天中有 %2 天包含 Time Block").arg(days.size()).arg(t.activeDays), t.activeDays,
            QStringLiteral("days"), B::sourceCoverage, word, all, word + QStringLiteral("时间流"), state });
        for (const auto& day : days) {
            QStringList parts;
            if (day.durationSeconds < 1)
                parts << QStringLiteral("无 Time Block 记录");
            else
                parts << QStringLiteral("记录 ") + day.durationText + QStringLiteral("，")
                        + QString::number(day.blockCount) + QStringLiteral(" 段 Time Block");
            if (day.evidenceSpan)
                parts << QStringLiteral("分布在 ") + *day.evidenceSpan;
            if (day.primaryProject)
                parts << QStringLiteral("主要 Project 为 ") + *day.primaryProject;
            if (day.primaryLabel)
                parts << QStringLiteral("主要 Label 为 ") + *day.primaryLabel;
            if (day.pendingCount > 0)
                parts << QString::number(day.pendingCount) + QStringLiteral(" 段待确认");
            if (day.longestInterval)
                parts << QStringLiteral("较连续记录为 ") + *day.longestInterval;
            facts.push_back({ QStringLiteral("rhythm-day-") + day.id, D::rhythm,
                day.dateLabel + QStringLiteral("：") + parts.join(QStringLiteral("，")), day.durationSeconds, seconds,
                day.durationSeconds >= 1 ? B::withinWeek : B::sourceCoverage, day.dateLabel, day.sourceTarget,
                day.sourceLabel, state });
        }
    }
    if (t.overlap >= 1)
        facts.push_back({ QStringLiteral("uncertainty-overlap"), D::uncertainty,
            QStringLiteral("Time Block 之间有约 ") + text(t.overlap)
                + QStringLiteral(" 重叠；记录总量已去重，分类时长不能直接相加"),
            t.overlap, seconds, B::sourceCoverage, word, all, word + QStringLiteral("时间流 · 重叠记录"),
            InsightDataState::materialUncertainty });
    if (!in.directionItems.empty()) {
        const auto& item = in.directionItems.front();
        facts.push_back({ QStringLiteral("allocation-project"), D::allocation,
            QStringLiteral("记录最多的 Project 是 ") + item.title + QStringLiteral("，共 ") + item.detail,
            item.durationSeconds, seconds, B::selectedRange, item.sourceRangeText, item.sourceTarget, item.sourceLabel,
            state });
    }
    if (!in.labelItems.empty()) {
        const auto& item = in.labelItems.front();
        facts.push_back({ QStringLiteral("allocation-label"), D::allocation,
            QStringLiteral("记录最多的 Label 是 ") + item.title + QStringLiteral("，共 ") + item.detail,
            item.durationSeconds, seconds, B::selectedRange, item.sourceRangeText, item.sourceTarget, item.sourceLabel,
            state });
    }
    if (const auto& o = in.stableObservation) {
        facts.push_back({ QStringLiteral("continuity-longest"), D::continuity,
            QStringLiteral("较连续的记录是一段 ")
                + (o->kind == InsightStableObservation::Kind::focusSession ? QStringLiteral("Focus Session")
                                                                            : QStringLiteral("已整理 Time Block"))
                + QStringLiteral("，约 ") + text(o->durationSeconds),
            o->durationSeconds, seconds, B::selectedRange, o->timeRangeText, o->sourceTarget, o->sourceLabel, state });
    }
    const InsightDailySummary* largest = week ? largestDay(days) : nullptr;
    if (largest) {
        facts.push_back({ QStringLiteral("rhythm-largest-day"), D::rhythm,
            QStringLiteral("有记录的日子里，") + largest->dateLabel + QStringLiteral("记录最多，为 ")
                + largest->durationText,
            largest->durationSeconds, seconds, B::withinWeek, largest->dateLabel, largest->sourceTarget,
            largest->sourceLabel, state });
    } else if (!days.empty() && days.front().evidenceSpan) {
        const auto& first = days.front();
        facts.push_back({ QStringLiteral("rhythm-evidence-span"), D::rhythm,
            word + QStringLiteral("的 Time Block 分布在 ") + *first.evidenceSpan, std::nullopt, std::nullopt,
            B::selectedRange, *first.evidenceSpan, first.sourceTarget, first.sourceLabel, state });
    }
    if (state == InsightDataState::ready) {
        const auto row = std::find_if(
            in.intentRows.begin(), in.intentRows.end(), [](const auto& r) { return isVerdict(r.delta); });
        if (row != in.intentRows.end())
            facts.push_back({ QStringLiteral("intention-primary"), D::intention,
                row->title + QStringLiteral("：") + row->meta + QStringLiteral("，") + row->delta, row->actualSeconds,
                seconds, B::expectation, row->sourceRangeText, row->sourceTarget, row->sourceLabel,
                InsightDataState::ready });
    }
    if (!t.pendingBlocks.empty()) {
        const QString n = QString::number(t.pendingBlocks.size());
        facts.push_back({ QStringLiteral("uncertainty-pending"), D::uncertainty,
            QStringLiteral("仍有 ") + n + QStringLiteral(" 段、约 ") + text(t.pending) + QStringLiteral(" 待确认"),
            t.pending, seconds, B::sourceCoverage, word, InsightSourceTarget::ofBlocks(idsOf(t.pendingBlocks)),
            QStringLiteral("待确认 · ") + n + QStringLiteral(" 段"), state });
    }
    return facts;
}

std::vector<InsightFinding> makeFindings(const Input& in, const Totals& t, const std::vector<InsightDailySummary>& days)
{
    using D = InsightAnalysisDimension;
    std::vector<InsightFinding> findings;
    if (t.overlap >= 1)
        findings.push_back({ QStringLiteral("uncertainty-overlap"), D::uncertainty,
            QStringLiteral("有 ") + text(t.overlap) + QStringLiteral(" 的 Time Block 时间重叠"),
            QStringLiteral("记录总量已按时间区间去重；Project / Label 分类不能直接相加"),
            QStringLiteral("基于所选范围内 Time Block 区间的并集与段落合计之差"), ThemeColorToken::unconfirmed,
            InsightSourceTarget::ofBlocks(idsOf(in.blocks)),
            QStringLiteral("重叠记录 · %1 段").arg(in.blocks.size()) });
    if (!in.directionItems.empty() && t.total >= 1) {
        const auto& item = in.directionItems.front();
        const double share = item.durationSeconds * 100.0 / t.total;
        const long long rounded = std::min<long long>(100, std::llround(share));
        findings.push_back({ QStringLiteral("allocation-primary"), D::allocation,
            QStringLiteral("时间主要流向 ") + item.title,
            item.detail + QStringLiteral("，约占已记录时间的 ") + QString::number(rounded) + QLatin1Char('%'),
            QStringLiteral("基于所选范围内的 Project 分布"), item.colorToken, item.sourceTarget, item.sourceLabel });
    }
    const InsightDailySummary* largest = in.selection.kind == InsightRange::week ? largestDay(days) : nullptr;
    if (largest) {
        QString detail = largest->durationText + QStringLiteral(" · ") + QString::number(largest->blockCount)
            + QStringLiteral(" 段");
        if (largest->primaryProject)
            detail += QStringLiteral(" · ") + *largest->primaryProject;
        findings.push_back({ QStringLiteral("rhythm-largest-day"), D::rhythm,
            largest->dateLabel + QStringLiteral("的记录最多"), detail, QStringLiteral("只比较这一周内有记录的日期"),
            ThemeColorToken::research, largest->sourceTarget, largest->sourceLabel });
        if (t.activeDays < static_cast<int>(days.size())) {
            const auto empty
                = std::find_if(days.begin(), days.end(), [](const auto& d) { return d.durationSeconds < 1; });
            findings.push_back({ QStringLiteral("coverage-empty-days"), D::coverage,
                QString::number(static_cast<int>(days.size()) - t.activeDays) + QStringLiteral(" 天没有可用 Time Block"),
                QStringLiteral("这些日期只表示无记录，不推断没有工作或采集失败"),
                QStringLiteral("基于所选周的本地 Time Block 覆盖"), ThemeColorToken::unconfirmed,
                empty->sourceTarget, empty->sourceLabel });
        }
    }
    if (const auto& o = in.stableObservation) {
        const bool focus = o->kind == InsightStableObservation::Kind::focusSession;
        findings.push_back({ QStringLiteral("continuity-primary"), D::continuity,
            focus ? QStringLiteral("较连续的 Focus Session") : QStringLiteral("较连续的 Time Block"),
            o->detail + QStringLiteral(" · ") + o->timeRangeText,
            focus ? QStringLiteral("优先使用独立 Focus Session") : QStringLiteral("当前范围没有更长的独立 Focus Session"),
            ThemeColorToken::focus, o->sourceTarget, o->sourceLabel });
    }
    if (in.dataState == InsightDataState::ready) {
        const auto row = std::find_if(in.intentRows.begin(), in.intentRows.end(),
            [](const auto& r) { return r.delta.contains(QStringLiteral("比预期")); });
        if (row != in.intentRows.end())
            findings.push_back({ QStringLiteral("intention-primary"), D::intention,
                row->title + QLatin1Char(' ') + row->delta, row->meta, QStringLiteral("只与已维护的 Time Expectation 比较"),
                row->colorToken, row->sourceTarget, row->sourceLabel });
    }
    if (t.pending >= 1) {
        const QString n = QString::number(t.pendingBlocks.size());
        findings.push_back({ QStringLiteral("uncertainty-pending"), D::uncertainty,
            QStringLiteral("仍有 ") + n + QStringLiteral(" 段待确认"),
            QStringLiteral("约 ") + text(t.pending) + QStringLiteral(" 的语义仍可能变化"),
            QStringLiteral("未确认来源会限制分布和比较结论"), ThemeColorToken::unconfirmed,
            InsightSourceTarget::ofBlocks(idsOf(t.pendingBlocks)), QStringLiteral("待确认 · ") + n + QStringLiteral(" 段") });
    }
    if (findings.size() > 4)
        findings.resize(4);
    return findings;
}

} // namespace

bool isPending(const TimeBlock& block)
{
    return block.state == TimeBlockState::needsConfirmation || block.state == TimeBlockState::idle
        || block.state == TimeBlockState::mergeSuggested;
}

std::optional<QString> timelineLabelText(const TimeBlock& block)
{
    if (block.customLabel) {
        const QString name = PerceivedCharacters::trimmed(block.customLabel->name);
        if (!name.isEmpty())
            return name;
    }
    if (block.label == TimeBlockLabel::unclear)
        return std::nullopt;
    return Json::enumName(block.label);
}

int seconds(const std::vector<TimeBlock>& blocks, const QDateTime& from, const QDateTime& to)
{
    const auto pieces = CoveredTime::pieces(blocks, from, to, CoveredTime::OpenBlocks::reachTheLimit);
    long long sum = 0;
    for (const auto& [start, end] : CoveredTime::stretches(pieces))
        sum += std::llround((end - start) / 1000.0);
    return static_cast<int>(sum);
}

std::vector<InsightDailySummary> makeDailySummaries(const std::vector<TimeBlock>& blocks,
    const std::vector<ProjectedFocusSession>& focusSessions, const InsightRangeSelection& selection,
    const QDateTime& now, const Calendar& calendar)
{
    const int count = selection.kind == InsightRange::week ? selection.includedDayCount() : 1;
    std::vector<InsightDailySummary> days;
    days.reserve(count);
    for (int i = 0; i < count; ++i) {
        QDateTime dayStart = calendar.addingDays(i, selection.startDate);
        if (!dayStart.isValid())
            dayStart = selection.startDate.addSecs(qint64(i) * 86'400);
        QDateTime dayEnd = calendar.addingDays(1, dayStart);
        if (!dayEnd.isValid())
            dayEnd = dayStart.addSecs(86'400);
        const QDateTime clipEnd = std::min({ now, selection.endDate, dayEnd });
        std::vector<TimeBlock> dayBlocks;
        for (const TimeBlock& block : blocks) {
            if (block.startAt < clipEnd && block.endAt.value_or(now) > dayStart)
                dayBlocks.push_back(block);
        }
        std::stable_sort(dayBlocks.begin(), dayBlocks.end(),
            [](const TimeBlock& a, const TimeBlock& b) { return a.startAt < b.startAt; });
        std::vector<const ProjectedFocusSession*> daySessions;
        for (const auto& session : focusSessions) {
            if (session.session.startedAt() < clipEnd && session.session.endedAt().value_or(now) > dayStart)
                daySessions.push_back(&session);
        }
        InsightDailySummary day;
        day.durationSeconds = seconds(dayBlocks, dayStart, clipEnd);
        day.blockCount = static_cast<int>(dayBlocks.size());
        day.pendingCount = static_cast<int>(std::count_if(dayBlocks.begin(), dayBlocks.end(), isPending));
        day.primaryProject = primaryValue(dayBlocks, dayStart, clipEnd, projectKey);
        day.primaryLabel = primaryValue(dayBlocks, dayStart, clipEnd, labelKey);
        if (!dayBlocks.empty()) {
            QDateTime earliest, latest;
            for (const TimeBlock& block : dayBlocks) {
                const QDateTime s = std::max(block.startAt, dayStart);
                const QDateTime e = std::min(block.endAt.value_or(now), clipEnd);
                if (!earliest.isValid() || s < earliest)
                    earliest = s;
                if (!latest.isValid() || e > latest)
                    latest = e;
            }
            if (earliest < latest)
                day.evidenceSpan = DefaultTodayData::timeString(earliest, calendar) + QStringLiteral(" - ")
                    + DefaultTodayData::timeString(latest, calendar);
        }
        day.longestInterval = longestIntervalText(dayBlocks, daySessions, dayStart, clipEnd, now);
        day.id = InsightRangeSelection::dateKey(dayStart, calendar);
        day.date = dayStart;
        day.dateLabel = dayLabel(dayStart, selection, calendar);
        day.durationText = day.durationSeconds != 0 ? text(day.durationSeconds) : QStringLiteral("无记录");
        if (!dayBlocks.empty()) {
            day.sourceTarget = InsightSourceTarget::ofBlocks(idsOf(dayBlocks));
            day.sourceLabel = day.dateLabel + QStringLiteral(" · %1 段").arg(dayBlocks.size());
        } else {
            day.sourceTarget = InsightSourceTarget::ofDay(dayStart);
            day.sourceLabel = day.dateLabel + QStringLiteral(" · 无记录");
        }
        days.push_back(std::move(day));
    }
    return days;
}

InsightAnalysisReport make(const Input& in, const Calendar& calendar)
{
    const QDateTime end = std::min(in.now, in.selection.endDate);
    const QDateTime start = in.selection.startDate;
    Totals t;
    t.total = seconds(in.blocks, start, end);
    long long gross = 0;
    for (const TimeBlock& block : in.blocks) {
        const double s = InsightTime::seconds(std::max(start, block.startAt), std::min(end, block.endAt.value_or(end)));
        gross += std::max(0, InsightTime::rounded(s));
    }
    t.overlap = static_cast<int>(std::max<long long>(0, gross - t.total));
    for (const TimeBlock& block : in.blocks) {
        if (isPending(block))
            t.pendingBlocks.push_back(block);
    }
    t.pending = seconds(t.pendingBlocks, start, end);
    InsightAnalysisReport report;
    report.dailySummaries = makeDailySummaries(in.blocks, in.focusSessions, in.selection, in.now, calendar);
    t.activeDays = static_cast<int>(std::count_if(report.dailySummaries.begin(), report.dailySummaries.end(),
        [](const auto& d) { return d.durationSeconds >= 1; }));
    report.totalRecordedSeconds = t.total;
    report.overlappingSeconds = t.overlap;
    report.pendingSeconds = t.pending;
    report.activeDayCount = t.activeDays;
    report.includedDayCount = std::max(1, static_cast<int>(report.dailySummaries.size()));
    for (const auto& d : report.dailySummaries)
        report.maximumDailySeconds = std::max(report.maximumDailySeconds, d.durationSeconds);
    report.metrics = makeMetrics(in, t, report.dailySummaries);
    report.facts = makeFacts(in, t, report.dailySummaries);
    report.findings = makeFindings(in, t, report.dailySummaries);
    return report;
}

QString durationText(int seconds)
{
    return seconds < 1 ? QStringLiteral("0m") : InsightTime::durationText(seconds);
}

} // namespace InsightAnalysisBuilder
