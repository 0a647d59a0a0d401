#include "app/inspector/TimeBlockVisualEvidencePresentation.h"

#include "core/Json.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace TimeBlockVisualEvidencePresentation {

size_t qHash(const Item::ID& id, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, Json::enumName(id.kind));
    seed = combine(seed, id.title);
    seed = combine(seed, id.sourceApp);
    seed = combine(seed, id.appBundleID.has_value());
    if (id.appBundleID)
        seed = combine(seed, *id.appBundleID);
    return seed;
}

std::vector<Item> items(const TimeBlockEvidenceProjection& projection)
{
    std::vector<Item> result;
    for (const auto& summary : projection.payloadEvidence) {
        QString role;
        if (summary.kind == EvidenceKind::visualIdentity)
            role = QStringLiteral("产品线索");
        else if (summary.kind == EvidenceKind::visualTopic)
            role = QStringLiteral("候选主题");
        else
            continue;
        Item item;
        item.kind = summary.kind;
        item.title = summary.title;
        item.sourceApp = summary.detail.value_or(QStringLiteral("未知 App"));
        item.appBundleID = summary.appBundleId;
        item.roleText = role;
        item.duration = summary.duration;
        item.sampleCount = summary.sampleCount;
        result.push_back(std::move(item));
    }
    return result;
}

QString summary(const Item& item)
{
    QStringList parts { item.sourceApp, item.roleText };
    if (item.duration) {
        const double seconds = std::isfinite(*item.duration) ? *item.duration : 0;
        const auto minutes = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::round(seconds / 60.0)));
        if (minutes < 60)
            parts << QStringLiteral("%1m").arg(minutes);
        else if (minutes % 60 == 0)
            parts << QStringLiteral("%1h").arg(minutes / 60);
        else
            parts << QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
    }
    if (item.sampleCount)
        parts << QString::number(*item.sampleCount) + (item.duration ? QStringLiteral(" 条记录") : QStringLiteral(" 次观察"));
    return parts.join(QStringLiteral(" · "));
}

} // namespace TimeBlockVisualEvidencePresentation
