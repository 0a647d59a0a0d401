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

ReducedMotionReader& reader()
{
    static auto* made = new ReducedMotionReader;
    return *made;
}

ReducedMotionNotifier*& madeNotifier()
{
    static ReducedMotionNotifier* made = nullptr;
    return made;
}

} // namespace

namespace ReducedMotion {

bool isReduced()
{
    if (overridden())
        return *overridden();
    return reader().reduced();
}

ReducedMotionNotifier& notifier()
{
    if (!madeNotifier()) {
        auto* made = new ReducedMotionNotifier;
        QObject::connect(&reader(), &ReducedMotionReader::reducedChanged, made, [made](bool reduced) {
            if (!overridden())
                Q_EMIT made->changed(reduced);
        });
        madeNotifier() = made;
    }
    return *madeNotifier();
}

void setOverride(std::optional<bool> reduced)
{
    // Without a notifier nobody listens, and the desktop need not be read.
    const std::optional<bool> before = madeNotifier() ? std::optional<bool>(isReduced()) : std::nullopt;
    overridden() = reduced;
    if (before && isReduced() != *before)
        Q_EMIT madeNotifier()->changed(isReduced());
}

} // namespace ReducedMotion
