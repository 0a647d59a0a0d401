#include "core/recommendation/ProjectAffinitySignature.h"

QJsonObject ProjectAffinitySignature::WeightedToken::toJson() const
{
    return Json::Writer().set("value", value).set("weight", weight);
}

ProjectAffinitySignature::WeightedToken ProjectAffinitySignature::WeightedToken::fromJson(
    const Json::Reader& r)
{
    return { r.required<QString>("value"), r.required<double>("weight") };
}

QJsonObject ProjectAffinitySignature::LabelProbability::toJson() const
{
    return Json::Writer().set("label", label).set("probability", probability);
}

ProjectAffinitySignature::LabelProbability ProjectAffinitySignature::LabelProbability::fromJson(
    const Json::Reader& r)
{
    return { r.required<TimeBlockLabel>("label"), r.required<double>("probability") };
}

QJsonObject ProjectAffinitySignature::toJson() const
{
    return Json::Writer()
        .set("apps", apps)
        .set("titleSubjects", titleSubjects)
        .set("labelProbabilities", labelProbabilities)
        .set("evidenceVersion", evidenceVersion)
        .set("observedDuration", observedDuration)
        .set("blockDuration", blockDuration);
}

ProjectAffinitySignature ProjectAffinitySignature::fromJson(const Json::Reader& r)
{
    ProjectAffinitySignature signature;
    signature.apps = r.required<std::vector<WeightedToken>>("apps");
    signature.titleSubjects = r.required<std::vector<WeightedToken>>("titleSubjects");
    signature.labelProbabilities = r.required<std::vector<LabelProbability>>("labelProbabilities");
    signature.evidenceVersion = r.optional<std::int64_t>("evidenceVersion");
    signature.observedDuration = r.optional<double>("observedDuration");
    signature.blockDuration = r.optional<double>("blockDuration");
    return signature;
}

namespace {

template <typename T> size_t hashList(const std::vector<T>& items, size_t seed)
{
    seed = qHashMulti(seed, items.size());
    for (const T& item : items)
        seed = qHash(item, seed);
    return seed;
}

size_t hashOptional(const std::optional<double>& value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const ProjectAffinitySignature::WeightedToken& token, size_t seed)
{
    return qHashMulti(seed, token.value, token.weight);
}

size_t qHash(const ProjectAffinitySignature::LabelProbability& entry, size_t seed)
{
    return qHashMulti(seed, Json::enumName(entry.label), entry.probability);
}

size_t qHash(const ProjectAffinitySignature& signature, size_t seed)
{
    seed = hashList(signature.apps, seed);
    seed = hashList(signature.titleSubjects, seed);
    seed = hashList(signature.labelProbabilities, seed);
    seed = signature.evidenceVersion ? qHashMulti(seed, true, *signature.evidenceVersion)
                                     : qHashMulti(seed, false);
    seed = hashOptional(signature.observedDuration, seed);
    return hashOptional(signature.blockDuration, seed);
}
