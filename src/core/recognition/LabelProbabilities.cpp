#include "core/recognition/LabelProbabilities.h"

#include <algorithm>

namespace {

// A label's slot is its enum value.
constexpr bool labelsAreNumberedInOrder()
{
    const auto& entries = Json::EnumNames<TimeBlockLabel>::entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (static_cast<std::size_t>(entries[i].first) != i)
            return false;
    }
    return true;
}
static_assert(labelsAreNumberedInOrder());

} // namespace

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

bool isSelectable(TimeBlockLabel label)
{
    return std::find(selectableTimeBlockLabels.begin(), selectableTimeBlockLabels.end(), label)
        != selectableTimeBlockLabels.end();
}
