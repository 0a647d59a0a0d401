#include "core/planning/PersistedDailyReviewDraft.h"

#include <QJsonArray>

namespace {

QJsonArray encodeResolutions(const std::map<QUuid, DailyCloseTodoResolution>& resolutions)
{
    QJsonArray array;
    for (const auto& [todo, resolution] : resolutions) {
        array.append(Json::encode(todo));
        array.append(Json::encode(resolution));
    }
    return array;
}

std::map<QUuid, DailyCloseTodoResolution> decodeResolutions(const Json::Reader& reader)
{
    const QString path = reader.pathOf(QStringLiteral("todoResolutions"));
    const auto it = reader.object().constFind(QStringLiteral("todoResolutions"));
    if (it == reader.object().constEnd() || it->isNull())
        throw Json::DecodingError(Json::DecodingErrorKind::keyNotFound, path,
            QStringLiteral("No value associated with key \"todoResolutions\"."));
    if (!it->isArray())
        Json::throwTypeMismatch(path, "Array", *it);
    const QJsonArray array = it->toArray();
    if (array.size() % 2 != 0)
        throw Json::DecodingError(Json::DecodingErrorKind::dataCorrupted, path,
            QStringLiteral("Expected collection of key-value pairs; encountered odd-length array instead."));
    std::map<QUuid, DailyCloseTodoResolution> result;
    for (qsizetype i = 0; i < array.size(); i += 2) {
        const QUuid todo = Json::decode<QUuid>(array.at(i), Json::indexPath(path, i));
        result[todo] = Json::decode<DailyCloseTodoResolution>(array.at(i + 1), Json::indexPath(path, i + 1));
    }
    return result;
}

} // namespace

PersistedDailyReviewDraft PersistedDailyReviewDraft::make(const DailyCloseDraft& draft, const QDateTime& updatedAt)
{
    return { draft.reviewID, draft.localDateKey, draft.firstOpenedAt, draft.todoResolutions, draft.progressDecision,
        draft.signalText, draft.tomorrowDecision, draft.additionalTodos, draft.reportEvidenceBlockIDs, updatedAt };
}

QJsonObject PersistedDailyReviewDraft::toJson() const
{
    return Json::Writer()
        .set("reviewID", reviewID)
        .set("localDateKey", localDateKey)
        .set("firstOpenedAt", firstOpenedAt)
        .setValue("todoResolutions", encodeResolutions(todoResolutions))
        .set("progressDecision", progressDecision)
        .set("signalText", signalText)
        .set("tomorrowDecision", tomorrowDecision)
        .set("additionalTodos", additionalTodos)
        .set("reportEvidenceBlockIDs", reportEvidenceBlockIDs)
        .set("updatedAt", updatedAt);
}

PersistedDailyReviewDraft PersistedDailyReviewDraft::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("reviewID"),
        r.required<QString>("localDateKey"),
        r.required<QDateTime>("firstOpenedAt"),
        decodeResolutions(r),
        r.optional<DailyProgressDecision>("progressDecision"),
        r.required<QString>("signalText"),
        r.optional<DailyCloseTomorrowDecision>("tomorrowDecision"),
        r.required<std::vector<DailyCloseExtraTodo>>("additionalTodos"),
        r.required<std::vector<QUuid>>("reportEvidenceBlockIDs"),
        r.required<QDateTime>("updatedAt"),
    };
}
