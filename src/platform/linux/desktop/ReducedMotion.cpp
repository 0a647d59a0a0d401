#include "platform/linux/desktop/ReducedMotion.h"
#include "platform/linux/desktop/ReducedMotionReader.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

namespace {

std::optional<bool>& overridden()
{
    static std::optional<bool> value;
    return value;
}

} // namespace

namespace ReducedMotion {

bool isReduced()
{
    if (overridden())
        return *overridden();
    static auto* reader = new ReducedMotionReader;
    return reader->reduced();
}

void setOverride(std::optional<bool> reduced) { overridden() = reduced; }

} // namespace ReducedMotion
