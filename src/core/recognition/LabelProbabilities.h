#pragma once

#include "core/Json.h"
#include "core/TimeBlockLabel.h"

#include <map>

// Probabilities per block label. In JSON such a map is an array of {"label",
// "probability"} entries in selectable-label order, holding only values above 0.
using LabelProbabilities = std::map<TimeBlockLabel, double>;

namespace LabelProbabilityJson {

QJsonArray encode(const LabelProbabilities& probabilities);
// Entries naming the same label add up; any known label is accepted here and left for
// the record's normalisation to drop.
LabelProbabilities decode(const Json::Reader& reader, const QString& key);

} // namespace LabelProbabilityJson

// The probability of `label`, 0 when absent.
double probabilityOf(const LabelProbabilities& probabilities, TimeBlockLabel label);
bool isSelectable(TimeBlockLabel label);
