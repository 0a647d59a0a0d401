#include "app/online/reports/WeeklyFeedbackReport.h"

#include "app/online/reports/ReportClientTransport.h"
#include "app/online/reports/ReportFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

using ReportFields::objects;
using ReportFields::resolved;
using ReportFields::text;
using ReportFields::texts;
using ReportFields::violate;

WeeklyFeedbackReportResponse::Sources sourcesFrom(const QJsonObject& object)
{
    return { texts(object, "blockSourceIds"), texts(object, "todoSourceIds"), texts(object, "reviewSourceIds") };
}

WeeklyFeedbackInsightKind kindFrom(const QJsonValue& value)
{
    const QString name = value.toString();
    if (name == QLatin1String("progress"))
        return WeeklyFeedbackInsightKind::progress;
    if (name == QLatin1String("friction"))
        return WeeklyFeedbackInsightKind::friction;
    if (name == QLatin1String("question"))
        return WeeklyFeedbackInsightKind::question;
    return WeeklyFeedbackInsightKind::observation;
}

// Absent when missing or null; a value of another type fails the whole answer.
std::optional<QString> echo(const QJsonObject& root, const char* key)
{
    const QJsonValue value = root.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw std::runtime_error("echo field is not text");
    return value.toString();
}

bool sameBatch(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->toLower() == b->toLower();
}

} // namespace

WeeklyFeedbackReport WeeklyFeedbackReport::replacing(
    WeeklyFeedbackReportComponent component, const WeeklyFeedbackReport& report) const
{
    WeeklyFeedbackReport result = *this;
    ThreePartReport::copyPart(result, report, component);
    static_cast<ReportProvenance&>(result) = report;
    return result;
}

WeeklyFeedbackReportResponse WeeklyFeedbackReportResponse::decode(const QByteArray& body)
{
    const QJsonObject root = ReportFields::rootObject(body);
    WeeklyFeedbackReportResponse response;
    response.requestId = text(root, "requestId");
    response.generationBatchId = echo(root, "generationBatchId");
    if (const auto name = echo(root, "component")) {
        response.component = weeklyReportComponent(*name);
        if (!response.component)
            throw std::runtime_error("unknown component");
    }
    response.source = text(root, "source");
    for (const QJsonObject& object : objects(root, "insights"))
        response.insights.push_back({ kindFrom(object.value(QStringLiteral("kind"))), text(object, "headline"),
            text(object, "body"), sourcesFrom(object) });
    if (const QJsonValue view = root.value(QStringLiteral("overallView")); view.isObject()) {
        const QJsonObject object = view.toObject();
        response.overallView = Section { text(object, "headline"), text(object, "body"), sourcesFrom(object) };
    }
    for (const QJsonObject& object : objects(root, "suggestions"))
        response.suggestions.push_back({ text(object, "text"), text(object, "rationale"), sourcesFrom(object) });
    static_cast<ReportProvenance&>(response) = ReportProvenance::read(root);
    return response;
}

WeeklyFeedbackReport WeeklyFeedbackReportResponse::validatedReport(const WeeklyFeedbackReportRequest& request) const
{
    if (component != request.component || !sameBatch(generationBatchId, request.generationBatchId))
        violate("component_identity_mismatch");
    if (requestId.compare(request.requestId, Qt::CaseInsensitive) != 0)
        violate("request_id_mismatch");
    if (source != QLatin1String("onlineAI"))
        violate("invalid_source");
    if (routeVersion != expectedRouteVersion)
        violate("invalid_route_version");

    const auto blocks = request.sourceBlockIDs();
    const auto todos = request.sourceTodoIDs();
    const auto reviews = request.sourceReviewIDs();
    const auto resolve = [&](const Sources& s, std::vector<QUuid>& b, std::vector<QUuid>& t, std::vector<QUuid>& r) {
        b = resolved(s.blockSourceIds, blocks, 10);
        t = resolved(s.todoSourceIds, todos, 10);
        r = resolved(s.reviewSourceIds, reviews, 7);
    };
    const auto section = [&](const QString& headline, const QString& body,
                             const Sources& sources) -> std::optional<WeeklyFeedbackReportSection> {
        WeeklyFeedbackReportSection result { headline.trimmed(), body.trimmed(), {}, {}, {} };
        if (result.headline.isEmpty() && result.body.isEmpty())
            return std::nullopt;
        resolve(sources, result.sourceBlockIDs, result.sourceTodoIDs, result.sourceReviewIDs);
        return result;
    };

    WeeklyFeedbackReport report;
    // Blank insights among the first six are dropped, not replaced by later ones.
    for (std::size_t i = 0; i < std::min(insights.size(), insightLimit); ++i) {
        if (auto mapped = section(insights[i].headline, insights[i].body, insights[i].sources))
            report.insights.push_back({ insights[i].kind, std::move(*mapped) });
    }
    if (overallView)
        report.overallView = section(overallView->headline, overallView->body, overallView->sources);
    for (std::size_t i = 0; i < std::min(suggestions.size(), suggestionLimit); ++i) {
        WeeklyFeedbackReportSuggestion mapped { suggestions[i].text.trimmed(), suggestions[i].rationale.trimmed(), {}, {}, {} };
        if (mapped.text.isEmpty() && mapped.rationale.isEmpty())
            continue;
        resolve(suggestions[i].sources, mapped.sourceBlockIDs, mapped.sourceTodoIDs, mapped.sourceReviewIDs);
        report.suggestions.push_back(std::move(mapped));
    }
    report.routeVersion = routeVersion;
    report.modelVersion = modelVersion.trimmed();
    report.fallbackReason = fallbackReason;
    return report;
}

std::variant<WeeklyFeedbackReport, ReportClientError> decodedWeeklyFeedbackReport(
    const QByteArray& body, const WeeklyFeedbackReportRequest& request)
{
    return ReportClientDecoding::decode<WeeklyFeedbackReport>(
        body, [&](const QByteArray& bytes) { return WeeklyFeedbackReportResponse::decode(bytes).validatedReport(request); });
}
