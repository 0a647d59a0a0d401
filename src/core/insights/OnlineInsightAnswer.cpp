#include "core/insights/OnlineInsightAnswer.h"

#include "core/text/CanonicalJSON.h"
#include "core/text/PerceivedCharacters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString cut(const QString& text, qsizetype limit) { return PerceivedCharacters::prefix(text, limit); }
QString trim(const QString& text) { return PerceivedCharacters::trimmed(text); }

template <typename T, typename F>
QJsonArray arrayOf(const std::vector<T>& list, F encode)
{
    QJsonArray array;
    for (const auto& element : list)
        array.append(encode(element));
    return array;
}

QJsonObject distribution(const OnlineInsightAnswerRequest::Distribution& d)
{
    return { { "name", d.name }, { "durationSeconds", d.durationSeconds }, { "blockCount", d.blockCount } };
}

} // namespace

OnlineInsightAnswerRequest OnlineInsightAnswerRequest::make(const QUuid& requestId, InsightQuestion question,
    const std::optional<QString>& questionText, const InsightProjection& p, Client client, const Calendar& calendar)
{
    OnlineInsightAnswerRequest r;
    r.requestId = Json::uuidText(requestId);
    r.questionType = InsightQuestions::onlineQuestionType(question).value_or(OnlineInsightQuestionType::explore);
    r.question = question == InsightQuestion::explore ? cut(trim(questionText.value_or(QString())), 160)
                                                      : InsightQuestions::prompt(question, p);
    r.client = std::move(client);
    const InsightRangeSelection& s = p.selection;
    r.range = { p.range, InsightRangeSelection::dateKey(s.startDate, calendar),
        InsightRangeSelection::dateKey(s.endDate, calendar), p.dataState, p.blockCount, p.pendingCount,
        p.hasSemanticUncertainty, p.isDayEndEnhanced, s.containsNow() };
    for (std::size_t i = 0; i < p.directionItems.size() && i < 6; ++i)
        r.directions.push_back({ p.directionItems[i].title, p.directionItems[i].durationSeconds, p.directionItems[i].blockCount });
    for (std::size_t i = 0; i < p.labelItems.size() && i < 7; ++i)
        r.labels.push_back({ p.labelItems[i].title, p.labelItems[i].durationSeconds, p.labelItems[i].blockCount });
    for (const auto& row : p.intentRows) {
        if (r.expectations.size() == 5)
            break;
        if (row.expectationPeriod && row.expectationText)
            r.expectations.push_back({ row.title, *row.expectationPeriod, row.actualSeconds, *row.expectationText, row.delta });
    }
    if (const auto& o = p.stableObservation) {
        StableObservation so;
        so.kind = o->kind;
        so.timeRange = o->timeRangeText;
        so.durationSeconds = o->durationSeconds;
        if (o->kind == InsightStableObservation::Kind::continuousTimeBlock) {
            so.source = QStringLiteral("timeBlock");
            so.evidence = { QStringLiteral("已整理 Time Block") };
        } else {
            so.source = o->focusSource == InsightFocusSource::manual ? QStringLiteral("manual") : QStringLiteral("inferred");
            for (const QString& item : o->evidenceItems) {
                const QString text = cut(trim(item), 120);
                if (!text.isEmpty() && so.evidence.size() < 4)
                    so.evidence.push_back(text);
            }
        }
        r.stableObservation = std::move(so);
    }
    for (std::size_t i = 0; i < p.rhythmFacts.size() && i < 3; ++i) {
        const InsightFact& fact = p.rhythmFacts[i];
        QString text = fact.title;
        if (fact.id.startsWith(QStringLiteral("stable-")))
            text = fact.title.startsWith(QStringLiteral("Focus Session")) ? QStringLiteral("有一段可回看的 Focus Session")
                                                                         : QStringLiteral("有一段较连续的时间块");
        r.facts.push_back({ text, fact.sourceRangeText });
    }
    for (std::size_t i = 0; i < p.analysis.facts.size() && i < 20; ++i) {
        const InsightAnalysisFact& fact = p.analysis.facts[i];
        r.analysisFacts.push_back({ cut(fact.id, 64), fact.dimension, cut(fact.text, 160), fact.value, fact.unit,
            fact.comparisonBasis, cut(fact.sourceRange, 80) });
    }
    return r;
}

std::optional<QByteArray> OnlineInsightAnswerRequest::encoded() const
{
    QJsonObject root;
    root.insert("requestId", requestId);
    root.insert("questionType", Json::enumName(questionType));
    root.insert("question", question);
    root.insert("client",
        QJsonObject { { "appVersion", client.appVersion }, { "locale", client.locale }, { "timezone", client.timezone } });
    root.insert("range",
        QJsonObject { { "kind", range.kind == InsightRange::day ? "day" : "week" }, { "startDate", range.startDate },
            { "endDateExclusive", range.endDateExclusive }, { "dataState", Json::enumName(range.dataState) },
            { "blockCount", range.blockCount }, { "pendingCount", range.pendingCount },
            { "hasSemanticUncertainty", range.hasSemanticUncertainty }, { "dayEndEnhanced", range.dayEndEnhanced },
            { "isCurrent", range.isCurrent } });
    root.insert("directions", arrayOf(directions, distribution));
    root.insert("labels", arrayOf(labels, distribution));
    root.insert("expectations", arrayOf(expectations, [](const Expectation& e) {
        return QJsonObject { { "name", e.name }, { "period", Json::enumName(e.period) },
            { "actualSeconds", e.actualSeconds }, { "expectationText", e.expectationText }, { "deltaText", e.deltaText } };
    }));
    if (stableObservation) {
        const auto& o = *stableObservation;
        root.insert("stableObservation",
            QJsonObject { { "kind",
                              o.kind == InsightStableObservation::Kind::focusSession ? "focusSession"
                                                                                    : "continuousTimeBlock" },
                { "timeRange", o.timeRange }, { "durationSeconds", o.durationSeconds }, { "source", o.source },
                { "evidence", arrayOf(o.evidence, [](const QString& s) { return QJsonValue(s); }) } });
    }
    root.insert("facts", arrayOf(facts, [](const Fact& f) {
        return QJsonObject { { "text", f.text }, { "sourceRange", f.sourceRange } };
    }));
    root.insert("analysisFacts", arrayOf(analysisFacts, [](const AnalysisFact& f) {
        QJsonObject object { { "id", f.id }, { "dimension", Json::enumName(f.dimension) }, { "text", f.text },
            { "comparisonBasis", Json::enumName(f.comparisonBasis) }, { "sourceRange", f.sourceRange } };
        if (f.value)
            object.insert("value", *f.value);
        if (f.unit)
            object.insert("unit", *f.unit);
        return object;
    }));
    return CanonicalJSON::encode(root);
}

namespace OnlineInsightAnswers {

namespace {

std::optional<QString> string(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// Missing and null are absent; any other type is unreadable.
bool optionalString(const QJsonObject& object, const char* key, std::optional<QString>& out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

std::optional<Response> decode(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    Response r;
    const auto requestId = string(root, "requestId");
    const auto source = string(root, "source");
    const auto answer = string(root, "answer");
    const QJsonValue facts = root.value(QLatin1String("facts"));
    const QJsonValue provenance = root.value(QLatin1String("provenance"));
    if (!requestId || !source || !answer || !facts.isArray() || !provenance.isObject())
        return std::nullopt;
    r.requestId = *requestId;
    r.source = *source;
    r.answer = *answer;
    for (const QJsonValue& fact : facts.toArray()) {
        if (!fact.isString())
            return std::nullopt;
        r.facts.push_back(fact.toString());
    }
    if (!optionalString(root, "sourceFactId", r.sourceFactId))
        return std::nullopt;
    const QJsonObject p = provenance.toObject();
    const auto route = string(p, "routeVersion");
    const auto model = string(p, "modelVersion");
    if (!route || !model || !optionalString(p, "fallbackReason", r.fallbackReason))
        return std::nullopt;
    r.routeVersion = *route;
    r.modelVersion = *model;
    return r;
}

bool containsJudgmentalCopy(const QString& text)
{
    const QString lowered = text.toLower();
    for (const char16_t* word : { u"你应该", u"效率低", u"摸鱼", u"偷懒", u"生产力评分", u"productivity score" }) {
        if (lowered.contains(QString::fromUtf16(word)))
            return true;
    }
    return false;
}

std::variant<OnlineInsightAnswer, OnlineInsightAnswerError> validated(const Response& r, const QUuid& requestId)
{
    using E = OnlineInsightAnswerError;
    const auto length = [](const QString& s) { return PerceivedCharacters::count(s); };
    if (r.requestId.compare(Json::uuidText(requestId), Qt::CaseInsensitive) != 0)
        return E::invalid(QStringLiteral("request_id_mismatch"));
    if (r.source != QStringLiteral("onlineAI"))
        return E::invalid(QStringLiteral("invalid_source"));
    OnlineInsightAnswer answer;
    answer.answer = trim(r.answer);
    if (answer.answer.isEmpty() || length(answer.answer) > 240)
        return E::invalid(QStringLiteral("invalid_answer"));
    if (containsJudgmentalCopy(answer.answer))
        return E::invalid(QStringLiteral("judgmental_answer"));
    if (r.facts.empty() || r.facts.size() > 3)
        return E::invalid(QStringLiteral("invalid_fact_count"));
    for (const QString& fact : r.facts) {
        const QString t = trim(fact);
        if (t.isEmpty() || length(t) > 120 || containsJudgmentalCopy(t))
            return E::invalid(QStringLiteral("invalid_fact"));
        answer.facts.push_back(t);
    }
    answer.sourceFactID = trim(r.sourceFactId.value_or(QString()));
    if (answer.sourceFactID.isEmpty() || length(answer.sourceFactID) > 80)
        return E::invalid(QStringLiteral("invalid_source_fact"));
    answer.routeVersion = trim(r.routeVersion);
    if (answer.routeVersion != QLatin1String(routeVersion))
        return E::invalid(QStringLiteral("invalid_route_version"));
    answer.modelVersion = trim(r.modelVersion);
    if (answer.modelVersion.isEmpty() || length(answer.modelVersion) > 120)
        return E::invalid(QStringLiteral("invalid_model_version"));
    answer.fallbackReason = r.fallbackReason;
    return answer;
}

std::variant<OnlineInsightAnswer, OnlineInsightAnswerError> read(const QByteArray& body, const QUuid& requestId)
{
    const auto response = decode(body);
    if (!response)
        return OnlineInsightAnswerError::invalid(QStringLiteral("decode_failed"));
    return validated(*response, requestId);
}

OnlineInsightErrorCategory category(const OnlineInsightAnswerError& error)
{
    switch (error.kind) {
    case OnlineInsightAnswerError::Kind::httpStatus:
        return OnlineInsightErrorCategory::server;
    case OnlineInsightAnswerError::Kind::invalidResponse:
        return OnlineInsightErrorCategory::validation;
    case OnlineInsightAnswerError::Kind::requestFailed:
        break;
    }
    return OnlineInsightErrorCategory::transport;
}

} // namespace OnlineInsightAnswers
