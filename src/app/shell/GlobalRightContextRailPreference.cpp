#include "app/shell/GlobalRightContextRailPreference.h"
#include "core/IdentifierSource.h"

#include "app/preferences/PreferenceStore.h"

#include <QUuid>

namespace GlobalRightContextRailPreference {

namespace {
QString key(const char* name)
{
    return QString::fromLatin1(name);
}
} // namespace

const QString& currentProcessID()
{
    static const QString id = randomIdentifier().toString(QUuid::WithoutBraces).toUpper();
    return id;
}

bool initialCollapsed(const PreferenceStore& defaults)
{
    if (defaults.boolValue(key(manualPreferenceKey)).value_or(false))
        return defaults.boolValue(key(collapsedKey)).value_or(false);
    return defaults.integerValue(key(launchCountKey)).value_or(0) > 2;
}

void registerLaunch(PreferenceStore& defaults, const QString& processID)
{
    if (defaults.boolValue(key(manualPreferenceKey)).value_or(false))
        return;
    if (defaults.stringValue(key(processIDKey)) == processID)
        return;
    const std::int64_t count = std::max<std::int64_t>(0, defaults.integerValue(key(launchCountKey)).value_or(0));
    defaults.setValue(key(launchCountKey), PreferenceValue(std::int64_t(count + 1)));
    defaults.setValue(key(processIDKey), PreferenceValue(processID));
}

void recordManualChoice(PreferenceStore& defaults, bool collapsed)
{
    defaults.setValue(key(collapsedKey), PreferenceValue(collapsed));
    defaults.setValue(key(manualPreferenceKey), PreferenceValue(true));
}

} // namespace GlobalRightContextRailPreference
