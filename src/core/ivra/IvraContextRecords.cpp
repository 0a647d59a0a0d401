#include "core/ivra/IvraContextRecords.h"

#include <QHashFunctions>

bool operator==(const IvraLocalSourceReference& a, const IvraLocalSourceReference& b)
{
    if (a.referenceCase != b.referenceCase)
        return false;
    switch (a.referenceCase) {
    case IvraLocalSourceReference::Case::timeBlock:
    case IvraLocalSourceReference::Case::todo:
    case IvraLocalSourceReference::Case::project:
        return a.id == b.id;
    case IvraLocalSourceReference::Case::dailyReview:
    case IvraLocalSourceReference::Case::weeklyFeedback:
        return a.key == b.key;
    case IvraLocalSourceReference::Case::surface:
        return a.anchor == b.anchor;
    }
    return false;
}

std::size_t IvraLocalSourceReferenceHash::operator()(const IvraLocalSourceReference& reference) const
{
    std::size_t seed = qHash(static_cast<unsigned>(reference.referenceCase));
    switch (reference.referenceCase) {
    case IvraLocalSourceReference::Case::timeBlock:
    case IvraLocalSourceReference::Case::todo:
    case IvraLocalSourceReference::Case::project:
        return qHashMulti(seed, reference.id);
    case IvraLocalSourceReference::Case::dailyReview:
    case IvraLocalSourceReference::Case::weeklyFeedback:
        return qHashMulti(seed, reference.key);
    case IvraLocalSourceReference::Case::surface:
        return qHashMulti(seed, Json::enumName(reference.anchor));
    }
    return seed;
}

IvraContextSourceKind sourceKindOf(const IvraLocalSourceReference& reference)
{
    switch (reference.referenceCase) {
    case IvraLocalSourceReference::Case::timeBlock:
        return IvraContextSourceKind::timeBlock;
    case IvraLocalSourceReference::Case::todo:
        return IvraContextSourceKind::todo;
    case IvraLocalSourceReference::Case::project:
        return IvraContextSourceKind::project;
    case IvraLocalSourceReference::Case::dailyReview:
        return IvraContextSourceKind::dailyReview;
    case IvraLocalSourceReference::Case::weeklyFeedback:
        return IvraContextSourceKind::weeklyFeedback;
    case IvraLocalSourceReference::Case::surface:
        break;
    }
    return IvraContextSourceKind::surface;
}

QJsonObject IvraContextField::toJson() const
{
    return Json::Writer().set("key", key).set("value", value).set("isUserAuthored", isUserAuthored);
}

IvraContextField IvraContextField::fromJson(const Json::Reader& r)
{
    return { r.required<IvraContextFieldKey>("key"), r.required<QString>("value"), r.required<bool>("isUserAuthored") };
}

QJsonObject IvraContextSource::toJson() const
{
    return Json::Writer().set("id", id).set("kind", kind).set("state", state).set("fields", fields);
}

IvraContextSource IvraContextSource::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("id"), r.required<IvraContextSourceKind>("kind"),
        r.required<IvraContextSourceState>("state"), r.required<std::vector<IvraContextField>>("fields") };
}

QJsonObject IvraContextFact::toJson() const
{
    return Json::Writer().set("text", text).set("sourceIds", sourceIds);
}

IvraContextFact IvraContextFact::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("text"), r.required<std::vector<QString>>("sourceIds") };
}

QJsonObject IvraContextUserText::toJson() const
{
    return Json::Writer().set("id", id).set("text", text).set("sourceIds", sourceIds);
}

IvraContextUserText IvraContextUserText::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("id"), r.required<QString>("text"), r.required<std::vector<QString>>("sourceIds") };
}

QJsonObject IvraContextUncertainty::toJson() const
{
    return Json::Writer().set("text", text).set("sourceIds", sourceIds);
}

IvraContextUncertainty IvraContextUncertainty::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("text"), r.required<std::vector<QString>>("sourceIds") };
}

QJsonObject IvraContextSnapshot::toJson() const
{
    return Json::Writer()
        .set("lensKind", lensKind)
        .set("anchor", anchor)
        .set("revision", revision)
        .set("sources", sources)
        .set("facts", facts)
        .set("userTexts", userTexts)
        .set("uncertainty", uncertainty);
}

IvraContextSnapshot IvraContextSnapshot::fromJson(const Json::Reader& r)
{
    return { r.required<QString>("lensKind"), r.optional<QString>("anchor"), r.required<QString>("revision"),
        r.required<std::vector<IvraContextSource>>("sources"), r.required<std::vector<IvraContextFact>>("facts"),
        r.required<std::vector<IvraContextUserText>>("userTexts"),
        r.required<std::vector<IvraContextUncertainty>>("uncertainty") };
}
