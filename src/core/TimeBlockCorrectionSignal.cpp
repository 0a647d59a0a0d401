#include "core/TimeBlockCorrectionSignal.h"

namespace {

// Indexed by case order; the titles are stored inside evidence lines, so they never change.
constexpr std::array<const char*, 9> correctionTitles {
    "改名",
    "拆分",
    "合并",
    "保持分开",
    "确认",
    "跳过",
    "补录 idle",
    "更换 Label",
    "更换方向",
};

} // namespace

QString correctionTitle(TimeBlockCorrectionKind kind)
{
    return QString::fromUtf8(correctionTitles[static_cast<size_t>(kind)]);
}

std::optional<TimeBlockCorrectionKind> correctionKindFromTitle(const QString& title)
{
    for (TimeBlockCorrectionKind kind : Json::allCases<TimeBlockCorrectionKind>()) {
        if (correctionTitle(kind) == title)
            return kind;
    }
    return std::nullopt;
}

QJsonObject TimeBlockCorrectionSignal::toJson() const
{
    return Json::Writer()
        .set("id", id)
        .set("happenedAt", happenedAt)
        .set("blockId", blockId)
        .set("kind", kind)
        .set("blockTitle", blockTitle)
        .set("beforeValue", beforeValue)
        .set("afterValue", afterValue)
        .set("themeName", themeName)
        .set("label", label)
        .set("startAt", startAt)
        .set("endAt", endAt);
}

TimeBlockCorrectionSignal TimeBlockCorrectionSignal::fromJson(const Json::Reader& r)
{
    return {
        r.required<QUuid>("id"),
        r.required<QDateTime>("happenedAt"),
        r.required<QUuid>("blockId"),
        r.required<TimeBlockCorrectionKind>("kind"),
        r.required<QString>("blockTitle"),
        r.optional<QString>("beforeValue"),
        r.optional<QString>("afterValue"),
        r.optional<QString>("themeName"),
        r.optional<TimeBlockLabel>("label"),
        r.required<QDateTime>("startAt"),
        r.optional<QDateTime>("endAt"),
    };
}
