#include "core/FocusDuration.h"

namespace FocusDurations {

QString displayText(FocusDuration duration)
{
    if (const auto m = minutes(duration))
        return QStringLiteral("%1 分钟").arg(*m);
    return QStringLiteral("不设时长");
}

} // namespace FocusDurations
