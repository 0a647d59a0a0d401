#include "core/recommendation/ProjectEvaluationRecords.h"

#include "core/text/CanonicalJSON.h"

#include <QJsonArray>

#include <algorithm>

QString ProjectEvaluationPair::fingerprint(const ProjectAffinitySignature& signature)
{
    auto tokens = signature.titleSubjects;
    std::stable_sort(tokens.begin(), tokens.end(), [](const auto& a, const auto& b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        return CanonicalJSON::textLess(a.value, b.value);
    });
    if (tokens.size() > 16)
        tokens.resize(16);
    if (tokens.empty())
        return {};
    QStringList values;
    for (const auto& token : tokens)
        values.append(token.value);
    std::sort(values.begin(), values.end(), CanonicalJSON::textLess);
    return CanonicalJSON::sha256Hex(
        CanonicalJSON::encode(QJsonArray::fromStringList(values)).value_or(QByteArray()));
}
