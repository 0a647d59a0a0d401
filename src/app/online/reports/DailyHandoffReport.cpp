#include "app/online/reports/DailyHandoffReport.h"

#include "app/online/reports/ReportClientTransport.h"
#include "app/online/reports/ReportFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <set>
#include <stdexcept>

namespace {

using ReportFields::objects;
using ReportFields::optionalText;
using ReportFields::resolved;
using ReportFields::text;
using ReportFields::texts;
using ReportFields::violate;

DailyHandoffReportResponse::Section sectionFrom(const QJsonObject& object)
{
    return { text(object, "headline"), text(object, "body"), texts(object, "sourceIds"), texts(object, "todoSourceIds") };
}

} // namespace

DailyHandoffReport DailyHandoffReport::replacing(DailyHandoffReportComponent component, const DailyHandoffReport& report) const
{
    DailyHandoffReport result = *this;
    ThreePartReport::copyPart(result, report, component);
    if (result.routeVersion.isEmpty())
        result.routeVersion = report.routeVersion;
    if (result.modelVersion.isEmpty())
        result.modelVersion = report.modelVersion;
    if (!result.fallbackReason)
        result.fallbackReason = report.fallbackReason;
    return result;
}

std::vector<QUuid> DailyHandoffReport::evidenceBlockIDs() const
{
    std::vector<QUuid> result;
    std::set<QUuid> seen;
    const auto add = [&](const std::vector<QUuid>& ids) {
        for (const QUuid& id : ids) {
            if (seen.insert(id).second)
                result.push_back(id);
        }
    };
    for (const auto& section : reflections)
        add(section.sourceBlockIDs);
    if (candidateJudgment)
        add(candidateJudgment->sourceBlockIDs);
    for (const auto& continuation : continuations)
        add(continuation.sourceBlockIDs);
    return result;
}

DailyHandoffReportResponse DailyHandoffReportResponse::decode(const QByteArray& body)
{
    const QJsonObject root = ReportFields::rootObject(body);
    DailyHandoffReportResponse response;
    response.requestId = text(root, "requestId");
    response.generationBatchId = optionalText(root, "generationBatchId");
    response.component = ThreePartReport::named<DailyHandoffReportComponent>(text(root, "component"));
    response.source = text(root, "source");
    for (const auto& object : objects(root, "reflections"))
        response.reflections.push_back(sectionFrom(object));
    if (root.value(QStringLiteral("candidateJudgment")).isObject())
        response.candidateJudgment = sectionFrom(root.value(QStringLiteral("candidateJudgment")).toObject());
    for (const auto& object : objects(root, "continuations")) {
        response.continuations.push_back({ text(object, "text"), text(object, "rationale"), texts(object, "sourceIds"),
            texts(object, "todoSourceIds"), optionalText(object, "tentativeTodoSourceId") });
    }
    static_cast<ReportProvenance&>(response) = ReportProvenance::read(root);
    return response;
}

DailyHandoffReport DailyHandoffReportResponse::validatedReport(const DailyHandoffReportRequest& request) const
{
    if (requestId.compare(request.requestId, Qt::CaseInsensitive) != 0)
        violate("request_id_mismatch");
    if (request.component) {
        if (component != request.component || !request.generationBatchId || !generationBatchId
            || generationBatchId->compare(*request.generationBatchId, Qt::CaseInsensitive) != 0)
            violate("component_identity_mismatch");
    }
    if (source != QLatin1String("onlineAI") || routeVersion != expectedRouteVersion)
        violate("invalid_report_provenance");

    const auto blocks = request.sourceBlockIDs();
    const auto todos = request.sourceTodoIDs();
    const auto section = [&](const Section& s) -> std::optional<DailyHandoffReportSection> {
        const QString headline = s.headline.trimmed();
        const QString body = s.body.trimmed();
        if (headline.isEmpty() && body.isEmpty())
            return std::nullopt;
        return DailyHandoffReportSection { headline, body, resolved(s.sourceIds, blocks), resolved(s.todoSourceIds, todos) };
    };

    DailyHandoffReport report;
    for (const auto& s : reflections) {
        if (auto mapped = section(s))
            report.reflections.push_back(std::move(*mapped));
    }
    if (candidateJudgment)
        report.candidateJudgment = section(*candidateJudgment);
    for (const auto& c : continuations) {
        DailyHandoffContinuation mapped { c.text.trimmed(), c.rationale.trimmed(), resolved(c.sourceIds, blocks),
            resolved(c.todoSourceIds, todos), std::nullopt };
        if (mapped.text.isEmpty() && mapped.rationale.isEmpty())
            continue;
        if (c.tentativeTodoSourceId
            && std::find(c.todoSourceIds.begin(), c.todoSourceIds.end(), *c.tentativeTodoSourceId) != c.todoSourceIds.end()) {
            const auto todo = std::find_if(request.todos.begin(), request.todos.end(),
                [&](const DailyHandoffReportRequest::Todo& t) { return t.sourceId == *c.tentativeTodoSourceId; });
            const auto local = todos.find(*c.tentativeTodoSourceId);
            if (todo != request.todos.end() && todo->state == QLatin1String("open") && local != todos.end())
                mapped.tentativeTodoID = local->second;
        }
        report.continuations.push_back(std::move(mapped));
    }
    if (request.component)
        ThreePartReport::keepOnlyPart(report, *request.component);
    report.routeVersion = routeVersion;
    report.modelVersion = modelVersion.trimmed();
    report.fallbackReason = fallbackReason;
    return report;
}

std::variant<DailyHandoffReport, ReportClientError> decodedDailyHandoffReport(
    const QByteArray& body, const DailyHandoffReportRequest& request)
{
    return ReportClientDecoding::decode<DailyHandoffReport>(
        body, [&](const QByteArray& bytes) { return DailyHandoffReportResponse::decode(bytes).validatedReport(request); });
}
