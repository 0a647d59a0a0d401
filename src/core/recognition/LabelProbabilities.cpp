#include "core/recognition/LabelProbabilities.h"

#include <algorithm>

namespace LabelProbabilityJson {

QJsonArray encode(const LabelProbabilities& probabilities)
{
    QJsonArray entries;
    for (TimeBlockLabel label : selectableTimeBlockLabels) {
        const double p = probabilityOf(probabilities, label);
        if (p > 0)
            entries.append(Json::Writer().set("label", label).set("probability", p).object());
    }
    return entries;
}

LabelProbabilities decode(const Json::Reader& reader, const QString& key)
{
    const QString path = reader.pathOf(key);
    const QJsonValue value = reader.object().value(key);
    if (value.isUndefined() || value.isNull())
        throw Json::DecodingError(Json::DecodingErrorKind::keyNotFound, path,
            QStringLiteral("No value associated with key \"%1\".").arg(key));
    if (!value.isArray())
        Json::throwTypeMismatch(path, "Array", value);
    const QJsonArray entries = value.toArray();
    LabelProbabilities sums;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Json::Reader entry(entries.at(i), Json::indexPath(path, i));
        sums[entry.required<TimeBlockLabel>("label")] += entry.required<double>("probability");
    }
    return sums;
}

} // namespace LabelProbabilityJson

double probabilityOf(const LabelProbabilities& probabilities, TimeBlockLabel label)
{
    const auto it = probabilities.find(label);
    return it == probabilities.end() ? 0.0 : it->second;
}

bool isSelectable(TimeBlockLabel label)
{
    return std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        != selectableTimeBlockLabels.end();
}
