#include "core/recommendation/ProjectRecommendationTrace.h"

#include "core/recommendation/ProjectAffinityResolver.h"
#include "core/recommendation/ProjectRecommendationPolicy.h"

#include <QJsonArray>
#include <QTimeZone>

#include <algorithm>

namespace {

constexpr qsizetype semanticSourceLimit = 16;

QJsonValue millis(const QDateTime& moment) { return qint64(moment.toMSecsSinceEpoch()); }

QDateTime fromMillis(const QJsonValue& value, const QString& path)
{
    if (!value.isDouble())
        Json::throwTypeMismatch(path, "a number of milliseconds", value);
    const double ms = value.toDouble();
    if (!std::isfinite(ms) || std::abs(ms) > 8.64e15)
        throw Json::DecodingError(
            Json::DecodingErrorKind::dataCorrupted, path, QStringLiteral("Date out of range."));
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)), QTimeZone::utc());
}

void setDate(QJsonObject& object, const QString& key, const std::optional<QDateTime>& moment)
{
    if (moment)
        object.insert(key, millis(*moment));
    else
        object.remove(key);
}

std::optional<QDateTime> optionalDate(const QJsonObject& object, const QString& key, const QString& path)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return fromMillis(value, Json::joinPath(path, key));
}

QDateTime requiredDate(const QJsonObject& object, const QString& key, const QString& path)
{
    if (auto moment = optionalDate(object, key, path))
        return *moment;
    throw Json::DecodingError(Json::DecodingErrorKind::keyNotFound, Json::joinPath(path, key),
        QStringLiteral("No value associated with key \"%1\".").arg(key));
}

// Dates inside the trace are milliseconds too: the general record forms are rewritten here.
QJsonObject candidateJson(const ProjectEvidenceAssessment& candidate)
{
    QJsonObject object = candidate.toJson();
    setDate(object, QStringLiteral("positiveCaseUpdatedAt"), candidate.positiveCaseUpdatedAt);
    setDate(object, QStringLiteral("rejectionCaseUpdatedAt"), candidate.rejectionCaseUpdatedAt);
    return object;
}

ProjectEvidenceAssessment candidateFromJson(const QJsonValue& value, const QString& path)
{
    if (!value.isObject())
        Json::throwTypeMismatch(path, "an object", value);
    QJsonObject object = value.toObject();
    const auto positive = optionalDate(object, QStringLiteral("positiveCaseUpdatedAt"), path);
    const auto rejection = optionalDate(object, QStringLiteral("rejectionCaseUpdatedAt"), path);
    object.remove(QStringLiteral("positiveCaseUpdatedAt"));
    object.remove(QStringLiteral("rejectionCaseUpdatedAt"));
    ProjectEvidenceAssessment candidate = ProjectEvidenceAssessment::fromJson(Json::Reader(object, path));
    candidate.positiveCaseUpdatedAt = positive;
    candidate.rejectionCaseUpdatedAt = rejection;
    return candidate;
}

QJsonObject predictionJson(const ProjectEvaluationPrediction& prediction)
{
    return Json::Writer().set("projectID", prediction.projectID).set("prefill", prediction.prefill);
}

ProjectEvaluationPrediction predictionFromJson(const Json::Reader& r)
{
    return { r.optional<QUuid>("projectID"), r.required<bool>("prefill") };
}

QJsonObject pairJson(const ProjectEvaluationPair& pair)
{
    QJsonObject object = Json::Writer()
                             .set("version", pair.version)
                             .setValue("personal", predictionJson(pair.personal))
                             .setValue("withoutHistory", predictionJson(pair.withoutHistory))
                             .set("sourceFingerprint", pair.sourceFingerprint)
                             .set("hasApplicablePriorRejection", pair.hasApplicablePriorRejection)
                             .set("availability", pair.availability);
    setDate(object, QStringLiteral("blockStart"), pair.blockStart);
    setDate(object, QStringLiteral("blockEnd"), pair.blockEnd);
    setDate(object, QStringLiteral("cutoff"), pair.cutoff);
    return object;
}

ProjectEvaluationPair pairFromJson(const Json::Reader& r)
{
    ProjectEvaluationPair pair;
    pair.version = r.required<QString>("version");
    pair.personal = predictionFromJson(r.nested(QStringLiteral("personal")));
    pair.withoutHistory = predictionFromJson(r.nested(QStringLiteral("withoutHistory")));
    pair.sourceFingerprint = r.required<QString>("sourceFingerprint");
    pair.blockStart = requiredDate(r.object(), QStringLiteral("blockStart"), r.path());
    pair.blockEnd = requiredDate(r.object(), QStringLiteral("blockEnd"), r.path());
    pair.cutoff = requiredDate(r.object(), QStringLiteral("cutoff"), r.path());
    pair.hasApplicablePriorRejection = r.required<bool>("hasApplicablePriorRejection");
    pair.availability = r.required<QString>("availability");
    return pair;
}

} // namespace

ProjectRecommendationTrace ProjectRecommendationTrace::recordingConfirmation(
    const std::optional<QUuid>& projectID, bool wasExplicit, bool isCommitted, const QDateTime& at) const
{
    ProjectRecommendationTrace copy = *this;
    if (!isCommitted)
        copy.action = Action::saveFailed;
    else if (wasExplicit)
        copy.action = projectID ? Action::explicitSelection : Action::explicitClear;
    else
        copy.action = Action::untouchedConfirmation;
    copy.finalProjectID = projectID;
    copy.actionAt = at;
    copy.committed = isCommitted;
    if (isCommitted && wasExplicit && evaluationPair && evaluationPresentedAt
        && !(at < *evaluationPresentedAt))
        copy.evaluationLabel = ProjectEvaluationLabel { projectID, at };
    return copy;
}

QJsonObject ProjectRecommendationTrace::toJson() const
{
    QJsonArray candidateArray;
    for (const auto& candidate : candidates)
        candidateArray.append(candidateJson(candidate));
    Json::Writer writer;
    writer.set("id", id)
        .set("blockID", blockID)
        .setValue("recordedAt", millis(recordedAt))
        .set("modelVersion", modelVersion)
        .set("evidenceVersion", evidenceVersion)
        .set("observedSeconds", observedSeconds)
        .set("blockSeconds", blockSeconds)
        .set("titleSourceCount", titleSourceCount)
        .set("visualTopicSourceCount", visualTopicSourceCount)
        .setValue("candidates", candidateArray)
        .set("presentation", presentation)
        .set("presentedProjectID", presentedProjectID)
        .set("action", action)
        .set("finalProjectID", finalProjectID)
        .set("embeddedSourceCount", embeddedSourceCount)
        .set("unavailableSourceCount", unavailableSourceCount)
        .set("eligibleCaseCount", eligibleCaseCount)
        .set("truncatedSourceCount", truncatedSourceCount)
        .set("committed", committed)
        .set("learningGeneration", learningGeneration);
    if (modelSpaces)
        writer.setValue("modelSpaces", QJsonArray::fromStringList(*modelSpaces));
    if (evaluationPair)
        writer.setValue("evaluationPair", pairJson(*evaluationPair));
    if (evaluationLabel) {
        QJsonObject label = Json::Writer().set("projectID", evaluationLabel->projectID);
        setDate(label, QStringLiteral("committedAt"), evaluationLabel->committedAt);
        writer.setValue("evaluationLabel", label);
    }
    QJsonObject object = writer;
    setDate(object, QStringLiteral("actionAt"), actionAt);
    setDate(object, QStringLiteral("evaluationPresentedAt"), evaluationPresentedAt);
    return object;
}

ProjectRecommendationTrace ProjectRecommendationTrace::fromJson(const QJsonObject& object)
{
    const Json::Reader r(object);
    ProjectRecommendationTrace trace;
    trace.id = r.required<QUuid>("id");
    trace.blockID = r.required<QUuid>("blockID");
    trace.recordedAt = requiredDate(object, QStringLiteral("recordedAt"), {});
    trace.modelVersion = r.required<QString>("modelVersion");
    trace.evidenceVersion = r.optional<std::int64_t>("evidenceVersion");
    trace.observedSeconds = r.required<double>("observedSeconds");
    trace.blockSeconds = r.required<double>("blockSeconds");
    trace.titleSourceCount = r.required<std::int64_t>("titleSourceCount");
    trace.visualTopicSourceCount = r.required<std::int64_t>("visualTopicSourceCount");
    const QJsonValue candidates = object.value(QStringLiteral("candidates"));
    if (!candidates.isArray())
        Json::throwTypeMismatch(QStringLiteral("candidates"), "an array", candidates);
    const QJsonArray array = candidates.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
        trace.candidates.push_back(
            candidateFromJson(array.at(i), Json::indexPath(QStringLiteral("candidates"), i)));
    trace.presentation = r.required<Presentation>("presentation");
    trace.presentedProjectID = r.optional<QUuid>("presentedProjectID");
    trace.action = r.required<Action>("action");
    trace.finalProjectID = r.optional<QUuid>("finalProjectID");
    trace.actionAt = optionalDate(object, QStringLiteral("actionAt"), {});
    if (const auto spaces = r.optional<std::vector<QString>>("modelSpaces"))
        trace.modelSpaces = QStringList(spaces->begin(), spaces->end());
    trace.embeddedSourceCount = r.optional<std::int64_t>("embeddedSourceCount");
    trace.unavailableSourceCount = r.optional<std::int64_t>("unavailableSourceCount");
    trace.eligibleCaseCount = r.optional<std::int64_t>("eligibleCaseCount");
    trace.truncatedSourceCount = r.optional<std::int64_t>("truncatedSourceCount");
    trace.committed = r.optional<bool>("committed");
    trace.learningGeneration = r.optional<std::int64_t>("learningGeneration");
    if (r.has(QStringLiteral("evaluationPair")))
        trace.evaluationPair = pairFromJson(r.nested(QStringLiteral("evaluationPair")));
    if (r.has(QStringLiteral("evaluationLabel"))) {
        const Json::Reader label = r.nested(QStringLiteral("evaluationLabel"));
        trace.evaluationLabel = ProjectEvaluationLabel { label.optional<QUuid>("projectID"),
            requiredDate(label.object(), QStringLiteral("committedAt"), label.path()) };
    }
    trace.evaluationPresentedAt = optionalDate(object, QStringLiteral("evaluationPresentedAt"), {});
    return trace;
}

ProjectRecommendationObservation ProjectRecommendationObservation::make(const QUuid& blockID,
    const std::optional<Theme>& currentTheme, const ProjectAffinitySignature& signature,
    const std::vector<Theme>& projects, const std::vector<ProjectAffinityObservation>&, const QDateTime& now,
    const std::optional<ProjectSemanticLearningResult>& semanticResult, std::int64_t learningGeneration,
    const QUuid& traceID)
{
    const ProjectAffinityAssessment assessment = semanticResult
        ? semanticResult->assessment
        : ProjectAffinityResolver().assessment(signature, projects, {});
    ProjectRecommendationObservation observation;
    observation.decision = ProjectRecommendationPolicy::decide(
        currentTheme, std::nullopt, assessment.recommendations, assessment.oppositionByProjectID, projects);
    ProjectRecommendationTrace& trace = observation.trace;
    using Presentation = ProjectRecommendationTrace::Presentation;
    const auto& recommendations = observation.decision.recommendations;
    if (recommendations.empty())
        trace.presentation
            = observation.decision.proposedThemeName ? Presentation::explicitAssignment : Presentation::none;
    else
        trace.presentation = recommendations.front().tier == ProjectAffinityRecommendationTier::prefill
            ? Presentation::prefill
            : Presentation::hint;
    if (!recommendations.empty())
        trace.presentedProjectID = recommendations.front().projectID;
    else if (trace.presentation == Presentation::explicitAssignment && currentTheme)
        trace.presentedProjectID = currentTheme->id;
    for (const auto& subject : signature.titleSubjects) {
        if (subject.value.contains(QStringLiteral(" | visual-topic | ")))
            ++trace.visualTopicSourceCount;
        else
            ++trace.titleSourceCount;
    }
    trace.modelVersion = semanticResult ? QStringLiteral("project-semantic-cases-3.0")
                                        : QStringLiteral("project-direct-evidence-3.0");
    if (semanticResult) {
        trace.modelSpaces = semanticResult->modelSpaces;
        trace.embeddedSourceCount = semanticResult->embeddedSourceCount;
        trace.unavailableSourceCount = semanticResult->unavailableSourceCount;
        trace.eligibleCaseCount = semanticResult->eligibleCaseCount;
        trace.truncatedSourceCount
            = std::max<std::int64_t>(std::int64_t(signature.titleSubjects.size()) - semanticSourceLimit, 0);
    }
    trace.id = traceID;
    trace.blockID = blockID;
    trace.recordedAt = now;
    trace.evidenceVersion = signature.evidenceVersion;
    trace.observedSeconds = signature.observedDuration.value_or(0);
    trace.blockSeconds = signature.blockDuration.value_or(0);
    trace.candidates = assessment.diagnostics;
    trace.action = ProjectRecommendationTrace::Action::pending;
    trace.learningGeneration = learningGeneration;
    return observation;
}
