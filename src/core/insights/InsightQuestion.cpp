#include "core/insights/InsightQuestion.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace InsightQuestions {

namespace {

using Q = InsightQuestion;

bool containsAny(const QString& text, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* word : words) {
        if (text.contains(QString::fromUtf16(word)))
            return true;
    }
    return false;
}

bool hasWhyWord(const QString& t)
{
    return containsAny(t, { u"为什么", u"原因", u"为何", u"怎么会", u"怎样才能", u"如何才能", u"怎么办", u"建议", u"应该" });
}

bool hasEditVerb(const QString& t) { return containsAny(t, { u"修改", u"更正", u"合并", u"拆分" }); }

bool isDirectionMaintenanceRequest(const QString& n)
{
    return containsAny(n, { u"维护", u"调整", u"修改", u"更改", u"新增", u"添加", u"删除", u"设置", u"标注", u"分类" })
        && containsAny(n, { u"方向", u"project", u"label", u"标签", u"预期", u"分类" });
}

bool mustRemainLocal(const QString& n)
{
    return hasWhyWord(n)
        || containsAny(n,
            { u"人生", u"生活", u"辞职", u"赚钱", u"业务", u"商业", u"职业选择", u"问题", u"天气", u"新闻", u"笑话", u"翻译",
                u"写代码", u"你好" })
        || containsAny(n,
            { u"上周", u"最近一周", u"本月", u"这个月", u"上个月", u"月度", u"年度", u"今年", u"去年", u"明天", u"后天",
                u"前天", u"最近三天" });
}

bool isCurrentWeek(const InsightProjection& p) { return p.range == InsightRange::week && p.selection.containsNow(); }

QString weekPrefix(const InsightProjection& p) { return isCurrentWeek(p) ? QStringLiteral("本周") : QStringLiteral("这一周"); }

QString trimmedQuestionMarks(QString text)
{
    const auto mark = [](QChar c) { return c == QChar(u'？') || c == QLatin1Char('?'); };
    while (!text.isEmpty() && mark(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && mark(text.back()))
        text.chop(1);
    return text;
}

// The exact phrasings, by question, in their normalized form.
const std::vector<std::pair<Q, std::vector<QString>>>& phrasings()
{
    static const std::vector<std::pair<Q, std::vector<QString>>> table = [] {
        const auto texts = [](std::initializer_list<const char16_t*> list) {
            std::vector<QString> out;
            for (const char16_t* t : list)
                out.push_back(QString::fromUtf16(t));
            return out;
        };
        return std::vector<std::pair<Q, std::vector<QString>>> {
            { Q::summary, texts({ u"总结今天", u"总结今日", u"今天", u"今日洞察" }) },
            { Q::primaryFlow,
                texts({ u"时间主要流向哪里", u"今天时间主要流向哪里", u"今天的时间主要流向哪里", u"时间最多流向哪里",
                    u"今天时间最多流向哪里", u"今天的时间最多流向哪里" }) },
            { Q::patterns,
                texts({ u"今天有什么节奏", u"这一天有什么节奏", u"有什么节奏", u"时间有什么节奏", u"本周有什么节奏",
                    u"这一周有什么节奏", u"这周有什么节奏" }) },
            { Q::stable, texts({ u"哪段最稳定", u"今天哪段最稳定", u"哪段时间最稳定", u"哪段最连续", u"今天哪段最连续" }) },
            { Q::intention,
                texts({ u"方向和实际有什么差别", u"今天方向和实际有什么差别", u"方向和预期有什么差别",
                    u"今天方向和预期有什么差别" }) },
            { Q::pending,
                texts({ u"哪些时间还没确认", u"今天哪些时间还没确认", u"哪些时间未确认", u"今天哪些时间未确认",
                    u"有哪些待确认时间", u"今天有哪些待确认时间" }) },
            { Q::focus,
                texts({ u"今天的focus情况怎样", u"今天focus情况怎样", u"今天的专注情况怎样", u"今天专注情况怎样",
                    u"今天focussession情况怎样" }) },
        };
    }();
    return table;
}

} // namespace

std::optional<OnlineInsightQuestionType> onlineQuestionType(InsightQuestion question)
{
    switch (question) {
    case Q::summary:
        return OnlineInsightQuestionType::summary;
    case Q::primaryFlow:
        return OnlineInsightQuestionType::primaryFlow;
    case Q::patterns:
        return OnlineInsightQuestionType::patterns;
    case Q::stable:
        return OnlineInsightQuestionType::stable;
    case Q::intention:
        return OnlineInsightQuestionType::intention;
    case Q::pending:
        return OnlineInsightQuestionType::pending;
    case Q::focus:
        return OnlineInsightQuestionType::focus;
    case Q::explore:
        return OnlineInsightQuestionType::explore;
    default:
        return std::nullopt;
    }
}

QString prompt(InsightQuestion question, const InsightProjection& p)
{
    const bool week = p.range == InsightRange::week;
    const bool today = p.isToday();
    const QString w = weekPrefix(p);
    const auto pick = [&](const char16_t* todayText, const char16_t* otherDay, const QString& weekText) {
        if (week)
            return weekText;
        return QString::fromUtf16(today ? todayText : otherDay);
    };
    switch (question) {
    case Q::summary:
        return pick(u"总结今天", u"总结这一天", QStringLiteral("总结") + w);
    case Q::primaryFlow:
        return pick(u"时间主要流向哪里？", u"这一天时间主要流向哪里？", w + QStringLiteral("时间主要流向哪里？"));
    case Q::patterns:
        return pick(u"今天有什么节奏？", u"这一天有什么节奏？", w + QStringLiteral("有什么节奏？"));
    case Q::stable:
        return pick(u"哪段最稳定？", u"这一天哪段最稳定？", w + QStringLiteral("哪段最稳定？"));
    case Q::intention:
        return pick(u"方向和实际有什么差别？", u"这一天方向和实际有什么差别？", w + QStringLiteral("方向和实际有什么差别？"));
    case Q::pending:
        return pick(u"哪些时间还没确认？", u"这一天哪些时间还没确认？", w + QStringLiteral("哪些时间还没确认？"));
    case Q::focus:
        return pick(u"今天的 Focus 情况怎样？", u"这一天的 Focus 情况怎样？", w + QStringLiteral("的 Focus 情况怎样？"));
    default:
        return {};
    }
}

QString answer(InsightQuestion question, const InsightProjection& p)
{
    switch (question) {
    case Q::correctData:
        return QStringLiteral("时间数据的修正要回到时间流完成，我不会在洞察里直接改写来源。");
    case Q::maintainDirection:
        return QStringLiteral("方向、Label 和时间预期要在方向里维护。");
    case Q::inspectRecords:
        return QStringLiteral("原始活动和判断依据要到记录里查看。");
    case Q::openSettings:
        return QStringLiteral("隐私、采集、AI 和通知控制要到设置里调整。");
    case Q::unsupported:
        return QStringLiteral("我只能解释当前时间数据，不能回答这个问题。可以试试“") + prompt(Q::summary, p)
            + QStringLiteral("”“") + trimmedQuestionMarks(prompt(Q::primaryFlow, p)) + QStringLiteral("”或“")
            + trimmedQuestionMarks(prompt(Q::pending, p)) + QStringLiteral("”。");
    default:
        return {};
    }
}

std::optional<InsightSource> source(InsightQuestion question, const InsightProjection& p)
{
    using D = InsightAnalysisDimension;
    switch (question) {
    case Q::summary:
        return InsightSource { p.allBlocksSourceTarget, p.sourceSummaryLabel() };
    case Q::primaryFlow:
        if (p.directionItems.empty())
            return std::nullopt;
        return InsightSource { p.directionItems.front().sourceTarget, p.directionItems.front().sourceLabel };
    case Q::patterns:
        for (const auto& f : p.analysis.findings) {
            if (f.dimension == D::rhythm || f.dimension == D::continuity)
                return InsightSource { f.sourceTarget, f.sourceLabel };
        }
        return InsightSource { p.allBlocksSourceTarget, p.sourceSummaryLabel() };
    case Q::stable:
    case Q::focus:
        if (!p.stableObservation)
            return std::nullopt;
        return InsightSource { p.stableObservation->sourceTarget, p.stableObservation->sourceLabel };
    case Q::intention:
        if (p.dataState == InsightDataState::insufficient) {
            if (p.directionItems.empty())
                return std::nullopt;
            return InsightSource { p.directionItems.front().sourceTarget, p.directionItems.front().sourceLabel };
        }
        if (p.intentRows.empty())
            return std::nullopt;
        return InsightSource { p.intentRows.front().sourceTarget, p.intentRows.front().sourceLabel };
    case Q::pending:
        if (p.pendingCount < 1)
            return std::nullopt;
        return InsightSource { p.pendingSourceTarget, QStringLiteral("未确认 · %1 段").arg(p.pendingCount) };
    default:
        return std::nullopt;
    }
}

bool canAskOnline(InsightQuestion question, const InsightProjection& p)
{
    if (!onlineQuestionType(question) || p.dataState == InsightDataState::insufficient)
        return false;
    switch (question) {
    case Q::summary:
        return true;
    case Q::primaryFlow:
        return !p.directionItems.empty();
    case Q::patterns:
    case Q::explore:
        return !p.analysis.facts.empty();
    case Q::stable:
        return p.stableObservation.has_value();
    case Q::intention:
        return p.expectationCount > 0;
    case Q::pending:
        return p.pendingCount > 0;
    case Q::focus:
        return p.focusSessionCount > 0;
    default:
        return false;
    }
}

std::vector<InsightQuestion> suggested(const InsightProjection& p)
{
    std::vector<InsightQuestion> list { Q::summary, Q::primaryFlow, Q::patterns, Q::stable, Q::intention, Q::pending };
    if (p.focusSessionCount > 0)
        list.push_back(Q::focus);
    return list;
}

std::vector<InsightQuestion> drawerSuggested(const InsightProjection& p)
{
    std::vector<InsightQuestion> list { Q::summary };
    const auto holds = [&](Q q) { return std::find(list.begin(), list.end(), q) != list.end(); };
    if (p.expectationCount >= 1)
        list.push_back(Q::intention);
    else if (!p.directionItems.empty())
        list.push_back(Q::primaryFlow);
    else
        list.push_back(Q::patterns);
    const Q third = p.stableObservation ? Q::stable : Q::patterns;
    if (!holds(third))
        list.push_back(third);
    if (p.pendingCount >= 1)
        list.push_back(Q::pending);
    else if (p.focusSessionCount >= 1 && !holds(Q::focus))
        list.push_back(Q::focus);
    else if (!holds(Q::patterns))
        list.push_back(Q::patterns);
    if (list.size() > 4)
        list.resize(4);
    return list;
}

QString normalizedPrompt(const QString& text)
{
    QString n;
    n.reserve(text.size());
    for (const QChar c : text.toLower()) {
        if (!c.isSpace())
            n.append(c);
    }
    const auto trimmable = [](QChar c) {
        return c == QChar(u'？') || c == QLatin1Char('?') || c == QChar(u'。') || c == QChar(u'！') || c == QLatin1Char('!');
    };
    qsizetype from = 0, to = n.size();
    while (from < to && trimmable(n[from]))
        ++from;
    while (to > from && trimmable(n[to - 1]))
        --to;
    return n.mid(from, to - from);
}

InsightQuestion route(const QString& text)
{
    const QString t = text.trimmed().toLower();
    const QString n = normalizedPrompt(text);
    if (containsAny(t, { u"关闭", u"开启", u"设置", u"控制" })
        && containsAny(t, { u"隐私", u"通知", u"采集", u"权限", u"ai", u"专注" }))
        return Q::openSettings;
    if (containsAny(t, { u"原始", u"窗口", u"网址", u"证据" }))
        return Q::inspectRecords;
    const bool edit = hasEditVerb(t);
    if (edit && containsAny(t, { u"时间块", u"时间", u"记录" }))
        return Q::correctData;
    if (containsAny(t, { u"人生", u"辞职", u"赚钱", u"业务", u"商业", u"职业选择" }))
        return Q::unsupported;
    if (hasWhyWord(t))
        return Q::unsupported;
    if (containsAny(t,
            { u"昨天", u"昨日", u"本周", u"这一周", u"这周", u"上周", u"最近一周", u"本月", u"这个月", u"上个月", u"月度",
                u"年度", u"今年", u"去年" }))
        return Q::unsupported;
    for (const auto& [question, texts] : phrasings()) {
        if (std::find(texts.begin(), texts.end(), n) != texts.end())
            return question;
    }
    if (containsAny(t, { u"预期", u"方向", u"标签", u"分类" }))
        return Q::maintainDirection;
    if (edit)
        return Q::correctData;
    if (containsAny(t, { u"隐私", u"通知", u"采集", u"权限" }))
        return Q::openSettings;
    return Q::unsupported;
}

InsightQuestion route(const QString& text, const InsightProjection& p)
{
    const QString n = normalizedPrompt(text);
    if (n.isEmpty())
        return Q::unsupported;
    for (const Q question : suggested(p)) {
        if (normalizedPrompt(prompt(question, p)) == n)
            return question;
    }
    const bool weekWord = containsAny(n, { u"本周", u"这一周", u"这周", u"上周", u"最近一周" });
    const bool thisWeekWord = containsAny(n, { u"本周", u"这周" });
    const bool dayWord = containsAny(n, { u"今天", u"今日", u"昨天", u"昨日", u"这一天" });
    const bool todayWord = containsAny(n, { u"今天", u"今日" });
    const bool yesterdayWord = containsAny(n, { u"昨天", u"昨日" });
    const Q r = route(text);
    if (r == Q::correctData || r == Q::inspectRecords || r == Q::openSettings)
        return r;
    if (r == Q::maintainDirection && isDirectionMaintenanceRequest(n))
        return Q::maintainDirection;
    if (r == Q::unsupported && mustRemainLocal(n))
        return Q::unsupported;
    if (p.range == InsightRange::day) {
        if (weekWord)
            return Q::unsupported;
        if ((yesterdayWord && p.isToday()) || (todayWord && !p.isToday()))
            return Q::unsupported;
    } else if (!p.selection.containsNow()) {
        if (dayWord || thisWeekWord)
            return Q::unsupported;
    } else if (dayWord) {
        return Q::explore;
    }
    if (r == Q::maintainDirection || r == Q::unsupported)
        return Q::explore;
    return r;
}

} // namespace InsightQuestions
