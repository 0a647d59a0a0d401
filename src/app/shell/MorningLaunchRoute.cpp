#include "app/shell/MorningLaunchRoute.h"

#include "app/preferences/PreferenceStore.h"
#include "app/store/StoreRules.h"

namespace MorningLaunchRoutePolicy {

bool shouldOpenDayPlan(const QDateTime& now, const std::optional<QDateTime>& lastOpenedAt, const Calendar& calendar)
{
    // The one rule, shared with the store's choice of its first section.
    return StoreRules::shouldOpenDayPlan(lastOpenedAt, now, calendar);
}

} // namespace MorningLaunchRoutePolicy

MorningLaunchRouteStore::MorningLaunchRouteStore(PreferenceStore* defaults, std::shared_ptr<Memory> memory)
    : m_defaults(defaults)
    , m_memory(std::move(memory))
{
}

std::optional<QDateTime> MorningLaunchRouteStore::lastOpenedAt() const
{
    if (m_defaults) {
        if (auto stored = m_defaults->dateValue(QString::fromLatin1(lastOpenedAtKey)))
            return stored;
    }
    if (m_memory)
        return m_memory->lastOpenedAt;
    return std::nullopt;
}

bool MorningLaunchRouteStore::shouldOpenDayPlanOnOpen(const QDateTime& now, const Calendar& calendar)
{
    const bool answer = MorningLaunchRoutePolicy::shouldOpenDayPlan(now, lastOpenedAt(), calendar);
    recordOpen(now);
    return answer;
}

void MorningLaunchRouteStore::recordOpen(const QDateTime& at)
{
    if (m_defaults)
        m_defaults->setValue(QString::fromLatin1(lastOpenedAtKey), PreferenceValue(at));
    else if (m_memory)
        m_memory->lastOpenedAt = at;
}

namespace MorningMainWindowActivationPolicy {

bool isMainWindowActivation(const QString& windowTitle, bool isNormalLevel)
{
    return windowTitle == QStringLiteral("Pallamo") && isNormalLevel;
}

} // namespace MorningMainWindowActivationPolicy
