#include "core/ActivityCaptureStatus.h"

QString ActivityCaptureStatus::displayText() const
{
    if (lastError && !lastError->isEmpty())
        return *lastError;
    if (storageNotice && !storageNotice->isEmpty())
        return *storageNotice;
    if (!isRunning)
        return QStringLiteral("活动采集已暂停");
    if (notice && !notice->isEmpty())
        return *notice;
    switch (access) {
    case ActivityCaptureAccess::unknown:
        return QStringLiteral("正在检查活动采集");
    case ActivityCaptureAccess::available:
        return QStringLiteral("活动采集已开启");
    case ActivityCaptureAccess::limited:
        return QStringLiteral("权限不完整");
    }
    return {};
}
