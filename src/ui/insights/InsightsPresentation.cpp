#include "ui/insights/InsightsPresentation.h"

#include "core/text/PerceivedCharacters.h"
#include "ui/style/AppColor.h"

#include <algorithm>
#include <cmath>

namespace InsightsPresentation {

const QColor& toneColor(InsightDeltaTone tone)
{
    switch (tone) {
    case InsightDeltaTone::secondary:
        return AppColor::textSecondary();
    case InsightDeltaTone::warning:
        return AppColor::warning();
    case InsightDeltaTone::muted:
        break;
    }
    return AppColor::textMuted();
}

int adaptiveColumns(int width, int spacing) { return std::max(1, (width + spacing) / (gridMinimumColumn + spacing)); }

QString previousTooltip(InsightRange range)
{
    return range == InsightRange::day ? QStringLiteral("前一天") : QStringLiteral("上一周");
}

QString nextTooltip(InsightRange range)
{
    return range == InsightRange::day ? QStringLiteral("后一天") : QStringLiteral("下一周");
}

QString aiToggleTooltip(bool drawerOpen) { return drawerOpen ? QStringLiteral("关闭 AI 洞察") : QStringLiteral("打开 AI 洞察"); }

ToggleLook aiToggleLook(bool drawerOpen)
{
    if (drawerOpen)
        return { AppColor::textPrimary(), AppColor::controlSelected(), AppColor::textFaint() };
    return { AppColor::textSecondary(), AppColor::controlTrack(), AppColor::border() };
}

bool presentMomentOutgrew(const InsightRangeSelection& selection, const QDateTime& presentNow)
{
    return selection.containsNow() && selection.now.msecsTo(presentNow) >= 60'000;
}

std::optional<QString> supportingCount(const InsightProjection& p)
{
    if (p.range != InsightRange::week)
        return std::nullopt;
    return QString::number(p.blockCount) + QStringLiteral(" 段时间块");
}

std::vector<InsightFinding> overviewFindings(const InsightProjection& p)
{
    std::vector<InsightFinding> findings;
    for (const auto& f : p.analysis.findings) {
        if ((f.dimension == InsightAnalysisDimension::coverage || f.dimension == InsightAnalysisDimension::uncertainty)
            && f.id != QStringLiteral("uncertainty-pending"))
            findings.push_back(f);
    }
    return findings;
}

QString dimensionLabel(InsightAnalysisDimension dimension)
{
    switch (dimension) {
    case InsightAnalysisDimension::coverage:
        return QStringLiteral("覆盖");
    case InsightAnalysisDimension::allocation:
        return QStringLiteral("流向");
    case InsightAnalysisDimension::continuity:
        return QStringLiteral("连续性");
    case InsightAnalysisDimension::rhythm:
        return QStringLiteral("节奏");
    case InsightAnalysisDimension::intention:
        return QStringLiteral("意图");
    case InsightAnalysisDimension::uncertainty:
        break;
    }
    return QStringLiteral("不确定性");
}

QString pendingLinkText(int pendingCount) { return QString::number(pendingCount) + QStringLiteral(" 段待确认会限制当前结论"); }

FlowComposition FlowComposition::make(const std::vector<InsightFinding>& findings,
    const std::vector<InsightFact>& rhythmFacts, const std::optional<InsightStableObservation>& observation,
    int focusSessionCount)
{
    FlowComposition c;
    bool hasContinuity = false;
    for (const auto& f : findings) {
        if (f.dimension == InsightAnalysisDimension::rhythm || f.dimension == InsightAnalysisDimension::continuity) {
            c.materialFindings.push_back(f);
            hasContinuity = hasContinuity || f.dimension == InsightAnalysisDimension::continuity;
        }
    }
    if (!hasContinuity) {
        for (const auto& fact : rhythmFacts) {
            if (fact.id.startsWith(QStringLiteral("stable-"))) {
                c.fallbackContinuityFact = fact;
                break;
            }
        }
    }
    c.observation = observation;
    c.focusSessionCount = focusSessionCount;
    c.showsFocusCount = focusSessionCount > 0;
    return c;
}

QString focusCountText(int count) { return QStringLiteral("独立 Focus · %1 段").arg(count); }

QString continuityKindLabel(InsightStableObservation::Kind kind)
{
    return kind == InsightStableObservation::Kind::focusSession ? QStringLiteral("Focus") : QStringLiteral("连续时间");
}

QString dayDetail(const InsightDailySummary& day)
{
    if (day.durationSeconds < 1)
        return QStringLiteral("不推断原因");
    QString text = day.evidenceSpan ? *day.evidenceSpan
        : day.longestInterval       ? *day.longestInterval
                                    : QString::number(day.blockCount) + QStringLiteral(" 段");
    if (day.primaryLabel)
        text += QStringLiteral(" · ") + *day.primaryLabel;
    if (day.pendingCount >= 1)
        text += QStringLiteral(" · ") + QString::number(day.pendingCount) + QStringLiteral(" 待确认");
    return text;
}

std::optional<double> dayFill(const InsightDailySummary& day, int maximumDailySeconds)
{
    if (day.durationSeconds < 1)
        return std::nullopt;
    const double r = double(day.durationSeconds) / std::max(maximumDailySeconds, 1);
    if (r <= 0.04)
        return 0.04;
    return std::min(r, 1.0);
}

QString dayProject(const InsightDailySummary& day) { return day.primaryProject.value_or(QStringLiteral("无 Project 记录")); }

std::optional<InsightIntentRow> matchingIntent(const InsightDistributionItem& item, const std::vector<InsightIntentRow>& rows)
{
    if (item.projectID) {
        const QString key = Json::uuidText(*item.projectID);
        const QString actual = QStringLiteral("actual-") + key;
        for (const auto& row : rows) {
            if (row.id == key || row.id == actual)
                return row;
        }
    }
    for (const auto& row : rows) {
        if (row.title == item.title && row.actualSeconds == item.durationSeconds
            && row.contributingBlockIDs() == item.sourceTarget.contributingBlockIDs())
            return row;
    }
    return std::nullopt;
}

std::vector<InsightIntentRow> expectationOnlyRows(const std::vector<InsightIntentRow>& rows)
{
    std::vector<InsightIntentRow> result;
    for (const auto& row : rows) {
        if (row.actualSeconds == 0 && row.expectationText)
            result.push_back(row);
    }
    return result;
}

AllocationRow rowFromItem(const InsightDistributionItem& item, const std::optional<InsightIntentRow>& intent)
{
    AllocationRow row;
    row.title = item.title;
    row.meta = intent ? intent->meta : QStringLiteral("实际 ") + item.detail;
    if (intent)
        row.delta = intent->delta;
    row.deltaTone = intent ? intent->deltaTone : InsightDeltaTone::muted;
    row.progress = item.progress;
    row.colorToken = item.colorToken;
    row.target = item.sourceTarget;
    return row;
}

AllocationRow rowFromExpectation(const InsightIntentRow& intent)
{
    return { intent.title, intent.meta, intent.delta, intent.deltaTone, intent.progress, intent.colorToken,
        intent.sourceTarget };
}

std::vector<AllocationRow> projectAllocationRows(
    const std::vector<InsightDistributionItem>& items, const std::vector<InsightIntentRow>& rows)
{
    std::vector<AllocationRow> result;
    for (const auto& item : items)
        result.push_back(rowFromItem(item, matchingIntent(item, rows)));
    for (const auto& row : expectationOnlyRows(rows))
        result.push_back(rowFromExpectation(row));
    return result;
}

double barFill(double progress) { return std::isnan(progress) ? 0 : std::clamp(progress, 0.0, 1.0); }

bool canSubmit(const DrawerState& s)
{
    return s.phase != InsightAskPhase::loading && !PerceivedCharacters::isBlank(s.askText);
}

bool showsResponse(const DrawerState& s)
{
    if (s.phase != InsightAskPhase::idle)
        return true;
    return s.selectedQuestion && !InsightQuestions::onlineQuestionType(*s.selectedQuestion);
}

std::optional<ShellSection> destination(InsightQuestion question)
{
    switch (question) {
    case InsightQuestion::correctData:
        return ShellSection::zedeRivi;
    case InsightQuestion::maintainDirection:
        return ShellSection::direction;
    case InsightQuestion::inspectRecords:
        return ShellSection::records;
    case InsightQuestion::openSettings:
        return ShellSection::settings;
    default:
        return std::nullopt;
    }
}

std::optional<DrawerResponse> response(const DrawerState& s, const InsightProjection& p)
{
    if (!showsResponse(s))
        return std::nullopt;
    DrawerResponse r;
    const QString range = p.rangeLabel();
    switch (s.phase) {
    case InsightAskPhase::idle:
        if (s.selectedQuestion && !InsightQuestions::onlineQuestionType(*s.selectedQuestion)) {
            // The prompts the refusal suggests are answered online only: offline it suggests none.
            r.answerText = *s.selectedQuestion == InsightQuestion::unsupported && !s.canAskOnline
                ? QStringLiteral("我只能解释当前时间数据，不能回答这个问题。")
                : InsightQuestions::answer(*s.selectedQuestion, p);
        }
        break;
    case InsightAskPhase::unavailable:
        r.answerText = range + QStringLiteral("的时间事实还不足以回答这个问题。");
        break;
    case InsightAskPhase::loading:
        r.status = QStringLiteral("正在整理") + range + QStringLiteral("的时间事实…");
        r.answerText = s.onlineAnswer ? s.onlineAnswer->answer
                                      : QStringLiteral("正在根据") + range + QStringLiteral("的时间事实整理…");
        if (s.onlineAnswer)
            r.facts = s.onlineAnswer->facts;
        break;
    case InsightAskPhase::online:
        r.status = QStringLiteral("在线 AI");
        r.statusIsOnline = true;
        if (s.onlineAnswer) {
            r.answerText = s.onlineAnswer->answer;
            r.facts = s.onlineAnswer->facts;
        }
        break;
    case InsightAskPhase::error:
        // A build without an online host says so, and a retry could not help.
        r.answerText = s.lacksHost ? unavailableLine(s) : QStringLiteral("暂时无法获得在线回答。");
        r.showsRetry = !s.lacksHost;
        break;
    }
    std::optional<InsightSource> source;
    if (s.onlineAnswer && !s.onlineAnswer->sourceFactID.isEmpty())
        source = p.source(s.onlineAnswer->sourceFactID);
    if (!source && s.selectedQuestion)
        source = InsightQuestions::source(*s.selectedQuestion, p);
    const bool linksSource = s.phase == InsightAskPhase::loading || s.phase == InsightAskPhase::online
        || s.phase == InsightAskPhase::error;
    if (linksSource && source) {
        r.link = DrawerLink { DrawerLink::Kind::source, QStringLiteral("查看来源"), source->target, {} };
    } else if (s.selectedQuestion) {
        if (const auto section = destination(*s.selectedQuestion))
            r.link = DrawerLink { DrawerLink::Kind::destination, QStringLiteral("去") + Json::enumName(*section), {},
                *section };
    }
    return r;
}

QString heading(const DrawerState& s) { return showsResponse(s) ? QStringLiteral("换个角度") : QStringLiteral("可以从这里开始"); }

std::vector<InsightQuestion> drawerQuestions(const DrawerState& s, const InsightProjection& p)
{
    if (!s.canAskOnline)
        return {};
    return InsightQuestions::drawerSuggested(p);
}

std::optional<QString> offlineLine(const DrawerState& s)
{
    if (s.canAskOnline || (s.phase == InsightAskPhase::error && s.lacksHost))
        return std::nullopt;
    return unavailableLine(s);
}

QString unavailableLine(const DrawerState& s)
{
    if (s.switchedOff)
        return switchedOffLine;
    return s.needsHttps ? httpsHostLine : noHostLine;
}

QString askPlaceholder(const InsightProjection& p) { return QStringLiteral("输入关于") + p.rangeLabel() + QStringLiteral("的问题"); }

} // namespace InsightsPresentation
