#include "app/update/AppBundleInfo.h"

#include "app/update/AppBundleInfoValues.h"
#include "app/update/AppUpdateConfiguration.h"

#include <QCoreApplication>

namespace AppBundleInfo {

QVariantMap dictionary()
{
    QVariantMap info;
    const auto put = [&info](const char* key, const char* value) {
        const QString text = QString::fromUtf8(value);
        if (!text.isEmpty())
            info.insert(QString::fromLatin1(key), text);
    };
    put("CFBundleShortVersionString", PALLAMO_BUNDLE_SHORT_VERSION);
    put("CFBundleVersion", PALLAMO_BUNDLE_VERSION);
    put(AppUpdateConfiguration::feedURLKey, PALLAMO_UPDATE_FEED_URL);
    put(AppUpdateConfiguration::publicKeyKey, PALLAMO_UPDATE_PUBLIC_KEY);
    return info;
}

QString versionDescription(const QVariantMap& info)
{
    const QVariant shortVersion = info.value(QStringLiteral("CFBundleShortVersionString"));
    const QVariant build = info.value(QStringLiteral("CFBundleVersion"));
    const QString first
        = shortVersion.typeId() == QMetaType::QString ? shortVersion.toString() : QStringLiteral("开发版本");
    const QString second = build.typeId() == QMetaType::QString ? build.toString() : QStringLiteral("-");
    return first + QStringLiteral(" (") + second + QStringLiteral(")");
}

void applyVersionToApplication()
{
    QCoreApplication::setApplicationVersion(QString::fromUtf8(PALLAMO_BUNDLE_SHORT_VERSION));
}

} // namespace AppBundleInfo
