#include "core/recognition/AppCategoryIdentity.h"

#include "core/StableID.h"

std::optional<QString> AppCategoryIdentity::normalizedValue(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString normalized = normalizedIdentityText(*text);
    if (normalized.isEmpty())
        return std::nullopt;
    return normalized;
}

std::optional<AppCategoryIdentity> AppCategoryIdentity::preferred(
    const std::optional<QString>& appName, const std::optional<QString>& bundleID)
{
    if (auto bundle = normalizedValue(bundleID))
        return AppCategoryIdentity { EventLabelRecognitionRuleMatchKind::bundle, *bundle };
    if (auto name = normalizedValue(appName))
        return AppCategoryIdentity { EventLabelRecognitionRuleMatchKind::app, *name };
    return std::nullopt;
}

QString AppCategoryIdentity::personalRuleID() const
{
    const QUuid id = StableID::uuid(QStringLiteral("personal-app-category"), { Json::enumName(kind), value });
    return QStringLiteral("personal.app-category.") + id.toString(QUuid::WithoutBraces).toLower();
}

std::optional<EventLabelRecognitionRule> AppCategoryIdentity::personalRule(TimeBlockLabel label) const
{
    if (!isSelectable(label))
        return std::nullopt;
    return EventLabelRecognitionRule::make(personalRuleID(),
        EventLabelRecognitionRuleMatcher::make(kind, { value }),
        EventLabelRecognitionRuleDistribution::single(label), EventLabelRecognitionRuleSource::personalMemory,
        1.0, 1, 2, true);
}
