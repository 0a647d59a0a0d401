#include "core/ivra/IvraLens.h"

namespace {

IvraLens withCase(IvraLens::Case lensCase)
{
    IvraLens lens;
    lens.lensCase = lensCase;
    return lens;
}

IvraLens keyed(IvraLens::Case lensCase, const QString& key)
{
    IvraLens lens = withCase(lensCase);
    lens.key = key;
    return lens;
}

} // namespace

IvraLens IvraLens::surface(IvraSurfaceAnchor anchor)
{
    IvraLens lens = withCase(Case::surface);
    lens.surfaceAnchor = anchor;
    return lens;
}

IvraLens IvraLens::today(const QString& dayKey)
{
    return keyed(Case::today, dayKey);
}

IvraLens IvraLens::project(const QUuid& id)
{
    IvraLens lens = withCase(Case::project);
    lens.projectID = id;
    return lens;
}

IvraLens IvraLens::dailyReview(const QString& dayKey)
{
    return keyed(Case::dailyReview, dayKey);
}

IvraLens IvraLens::weeklyFeedback(const QString& weekKey)
{
    return keyed(Case::weeklyFeedback, weekKey);
}

IvraLens IvraLens::object(const IvraObjectAnchor& anchor)
{
    IvraLens lens = withCase(Case::object);
    lens.objectAnchor = anchor;
    return lens;
}

QString IvraLens::kind() const
{
    switch (lensCase) {
    case Case::surface:
        return QStringLiteral("surface");
    case Case::today:
        return QStringLiteral("today");
    case Case::project:
        return QStringLiteral("project");
    case Case::dailyReview:
        return QStringLiteral("dailyReview");
    case Case::weeklyFeedback:
        return QStringLiteral("weeklyFeedback");
    case Case::object:
        return QStringLiteral("object");
    case Case::free:
        break;
    }
    return QStringLiteral("free");
}

std::optional<QString> IvraLens::anchorKey() const
{
    switch (lensCase) {
    case Case::surface:
        return Json::enumName(surfaceAnchor);
    case Case::today:
    case Case::dailyReview:
    case Case::weeklyFeedback:
        return key;
    case Case::project:
        return Json::uuidText(projectID);
    case Case::object:
        return Json::enumName(objectAnchor.kind) + QLatin1Char(':') + Json::uuidText(objectAnchor.id);
    case Case::free:
        break;
    }
    return std::nullopt;
}

std::optional<IvraLens> IvraLens::decode(const QString& kind, const std::optional<QString>& anchorKey)
{
    if (kind == QLatin1String("free"))
        return free();
    if (!anchorKey)
        return std::nullopt;
    if (kind == QLatin1String("surface")) {
        if (const auto anchor = Json::enumFromName<IvraSurfaceAnchor>(*anchorKey))
            return surface(*anchor);
        return std::nullopt;
    }
    if (kind == QLatin1String("today"))
        return today(*anchorKey);
    if (kind == QLatin1String("dailyReview"))
        return dailyReview(*anchorKey);
    if (kind == QLatin1String("weeklyFeedback"))
        return weeklyFeedback(*anchorKey);
    if (kind == QLatin1String("project")) {
        if (const auto id = Json::parseUuidText(*anchorKey))
            return project(*id);
        return std::nullopt;
    }
    if (kind == QLatin1String("object")) {
        // Only the first colon splits; the part after it must be one UUID text.
        const qsizetype colon = anchorKey->indexOf(QLatin1Char(':'));
        if (colon <= 0)
            return std::nullopt;
        const auto objectKind = Json::enumFromName<IvraObjectKind>(anchorKey->left(colon));
        const auto id = Json::parseUuidText(anchorKey->mid(colon + 1));
        if (!objectKind || !id)
            return std::nullopt;
        return object({ *objectKind, *id });
    }
    return std::nullopt;
}
