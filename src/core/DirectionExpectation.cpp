#include "core/DirectionExpectation.h"

QString DirectionExpectation::summary() const
{
    // The period's stored value is its display text; so is the unit's.
    const QString what = kind == ExpectationKind::invest ? QStringLiteral("希望投入") : QStringLiteral("上限");
    return Json::enumName(period) + what + QLatin1Char(' ') + QString::number(value) + Json::enumName(unit);
}

QJsonObject DirectionExpectation::toJson() const
{
    return Json::Writer().set("kind", kind).set("period", period).set("value", value).set("unit", unit);
}

DirectionExpectation DirectionExpectation::fromJson(const Json::Reader& r)
{
    return { r.required<ExpectationKind>("kind"), r.required<ExpectationPeriod>("period"),
        r.required<std::int64_t>("value"), r.required<ExpectationUnit>("unit") };
}
