#include "capture/OwnApplication.h"

namespace OwnApplication {

bool isOwnWindowClass(const std::optional<QString>& windowClass, const QString& applicationName)
{
    if (!windowClass)
        return false;
    QString value = windowClass->trimmed();
    if (value.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        value.chop(8);
    if (value.isEmpty())
        return false;
    const QString name = applicationName.trimmed();
    return (!name.isEmpty() && value.compare(name, Qt::CaseInsensitive) == 0)
        || value.compare(desktopId, Qt::CaseInsensitive) == 0;
}

} // namespace OwnApplication
